#include "toolkit/MeterValue.h"

#include <cfloat>
#include <cmath>

long meterValue(float peak)
{
    if (peak == 0.0f || std::isnan(peak) || peak < 0.0f)
        return -70;
    if (std::isinf(peak))
        peak = FLT_MAX;
    if (peak > 1.0f)
        return static_cast<long>(log10f(peak) * 66.66666f);
    return static_cast<long>(log10f(peak) * 40.0f);
}
