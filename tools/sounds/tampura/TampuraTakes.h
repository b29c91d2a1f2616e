// The tampura's strings, each its own take: the modelled string on its bridge, the
// body's radiation, the finger's noise and the other strings ringing in sympathy.
#pragma once

#include <string>
#include <vector>

#include "Sound.h"

namespace sounds
{

std::vector<std::string> tampuraTakeNames();
// False when no take has that name.
bool renderTampuraTake(const std::string& name, Sound& out);

} // namespace sounds
