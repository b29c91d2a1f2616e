// The interpolation quality a generator takes from a setting.
#pragma once

#include <cstdint>

// 1 and 2 stand; anything else is 0.
int32_t foldQuality(long quality);
