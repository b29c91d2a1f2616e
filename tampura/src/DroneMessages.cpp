#include "tampura/DroneMessages.h"

#include <cmath>

#include "host/console.h"
#include "tampura/DroneGenerator.h"

namespace
{

// The players count the samples of a vector in 16 bits.
const long kLongestVector = 32767;

} // namespace

bool stringNumberOk(const char* object, const char* message, long k)
{
    if (DroneGenerator::validString(k))
        return true;
    error("%s: %s: no string %ld", object, message, k);
    return false;
}

bool levelOk(const char* object, const char* message, double level)
{
    if (std::isfinite(level))
        return true;
    error("%s: %s: level %g is not a finite number", object, message, level);
    return false;
}

bool gainOk(const char* object, const char* message, double gain)
{
    if (!std::isinf(gain))
        return true;
    error("%s: %s: gain %g is not a finite number", object, message, gain);
    return false;
}

bool vectorSizeOk(const char* object, long n)
{
    if (n >= 1 && n <= kLongestVector)
        return true;
    error("%s: vector size %ld is not 1 to %ld", object, n, kLongestVector);
    return false;
}
