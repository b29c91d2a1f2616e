#include "toolkit/LevelBound.h"

#include <cmath>

#include "host/console.h"

bool levelWithinBound(const char* object, const char* message, double level)
{
    if (!std::isfinite(level))
        error("%s: %s: level %g is not a finite number", object, message, level);
    else if (std::fabs(level) > kLevelBound)
        error("%s: %s: level %g is outside %g to %g", object, message, level, -kLevelBound,
              kLevelBound);
    else
        return true;
    return false;
}

bool gainWithinBound(const char* object, const char* message, double gain)
{
    if (std::isinf(gain))
        error("%s: %s: gain %g is not a finite number", object, message, gain);
    else if (gain > kLevelBound)
        error("%s: %s: gain %g is above %g", object, message, gain, kLevelBound);
    else
        return true;
    return false;
}
