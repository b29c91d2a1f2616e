#include "tampura/DroneMessages.h"

#include <cmath>

#include "host/console.h"
#include "tampura/DroneGenerator.h"
#include "toolkit/LevelBound.h"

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
    return levelWithinBound(object, message, level);
}

bool gainOk(const char* object, const char* message, double gain)
{
    return gainWithinBound(object, message, gain);
}

bool vectorSizeOk(const char* object, long n)
{
    if (n >= 1 && n <= kLongestVector)
        return true;
    error("%s: vector size %ld is not 1 to %ld", object, n, kLongestVector);
    return false;
}
