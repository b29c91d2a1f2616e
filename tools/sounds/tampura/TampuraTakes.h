// The tampura's strings, each its own take: the modelled string on its bridge, the
// body's radiation and the other strings ringing in sympathy.
#pragma once

#include <string>
#include <vector>

#include "Sound.h"

namespace sounds
{

std::vector<std::string> tampuraTakeNames();
// False when no take has that name.
bool renderTampuraTake(const std::string& name, Sound& out);

// Each take's string: its wire, its speaking length and the tension that gives it its
// pitch.
struct TakeString
{
    std::string name;
    const char* material;
    double diameter; // m
    double length;   // m
    double tension;  // N
};
std::vector<TakeString> tampuraTakeStrings();

} // namespace sounds
