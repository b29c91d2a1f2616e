// The shruti box's drones: free reeds sounding together under the bellows' breath,
// each drone a loop that repeats without a seam.
#pragma once

#include <string>
#include <vector>

#include "Sound.h"

namespace sounds
{

std::vector<std::string> shrutiDroneNames();
// False when no drone has that name.
bool renderShrutiDrone(const std::string& name, Sound& out);

} // namespace sounds
