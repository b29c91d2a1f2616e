// The seed of the plug-ins' clock-seeded random sources. The host may fix it, so that
// a render can be made again sample for sample; otherwise it is the clock.
#pragma once

#include "platform/api.h"

namespace platform
{

// The seed the host set, or else the current time in seconds.
PLATFORM_API unsigned random_seed();

// Every later random_seed() returns seed.
PLATFORM_API void set_random_seed(unsigned seed);

} // namespace platform
