// How an engine describes one float parameter to a host. The record only describes:
// nothing clamps a value to its range.
#pragma once

#include <cstdint>

struct ParameterDescriptor
{
    enum Kind : int32_t
    {
        Plain = 0,
        Switch = 1,
        Ranged = 10, // integer value with range and steps
    };

    int32_t kind;
    int32_t minimum; // minimum to bigStep: ranged parameters only
    int32_t maximum;
    int32_t step;
    int32_t bigStep;
    const char* longName;
    const char* unit; // "" when none
    const char* shortName;
    int16_t index;
    float defaultValue;
};
