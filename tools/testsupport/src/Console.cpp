#include "testsupport/Console.h"

#include "host/runtime.h"

namespace testsupport
{

namespace
{

std::vector<std::string> linesOf(host::ConsoleLine::Kind kind)
{
    std::vector<std::string> texts;
    for (const host::ConsoleLine& line : host::console_lines())
        if (line.kind == kind)
            texts.push_back(line.text);
    return texts;
}

} // namespace

std::vector<std::string> errorLines()
{
    return linesOf(host::ConsoleLine::Error);
}

std::vector<std::string> postLines()
{
    return linesOf(host::ConsoleLine::Post);
}

} // namespace testsupport
