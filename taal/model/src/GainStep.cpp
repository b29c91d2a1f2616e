#include "taal/GainStep.h"

#include <cmath>
#include <math.h>
#include <stdlib.h>

#include "taal/CLocale.h"
#include "toolkit/LevelBound.h"

float gainOfStep(float step)
{
    if (step == 0.0f)
        return 1.0f;
    const float gain = powf(2.0f, step * 0.16666667f);
    return std::isfinite(gain) && gain <= kLevelBound ? gain : 1.0f;
}

float gainOfStepText(const char* text)
{
    // strtof in the "C" locale, so "1.5" reads as one and a half everywhere.
    const float step = cLocale() != nullptr ? strtof_l(text, nullptr, cLocale()) : 0.0f;
    return gainOfStep(step);
}
