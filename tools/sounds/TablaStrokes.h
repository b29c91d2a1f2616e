// The tabla's strokes, from modal models of its two loaded drum heads.
#pragma once

#include <string>
#include <vector>

#include "Sound.h"

namespace sounds
{

// The right drum's tuned pitch: Sa of the shipped drones, an octave above the middle
// tampura string (C4), so that one transposition tunes the whole ensemble.
constexpr double kTablaSa = 261.6256;

std::vector<std::string> tablaStrokeNames();
// False when no stroke has that name.
bool renderTablaStroke(const std::string& name, Sound& out);

} // namespace sounds
