// What the host console received, line by line, as the plug-ins wrote it.
#pragma once

#include <string>
#include <vector>

namespace testsupport
{

// The texts of the error lines, in order.
std::vector<std::string> errorLines();
// The texts of the post lines, in order.
std::vector<std::string> postLines();

} // namespace testsupport
