// The conversions to 32-bit integers that every engine uses where a value from a
// message or a file may not fit: never undefined, each value beyond the range taken
// to its nearest end.
#pragma once

#include <cstdint>

// A float truncated toward zero; NaN gives 0.
int32_t truncateToInt32(float value);
// The same for a count: NaN and negatives give 0.
int32_t truncateToCount(float value);
// A long as it is, or the nearest end of the range.
int32_t saturateToInt32(long value);
