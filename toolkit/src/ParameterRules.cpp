#include "toolkit/ParameterRules.h"

#include <climits>
#include <cmath>
#include <cstdio>

long parameterToInt(float value)
{
    const int32_t t = truncateToInt32(value);
    // The difference is exact in single precision; it is compared as a double.
    if (value > 0.0f && t < INT32_MAX && value - static_cast<float>(t) > 0.9)
        return t + 1;
    if (value <= 0.0f && t > INT32_MIN && static_cast<float>(t) - value > 0.9)
        return t - 1;
    return t;
}

void displayInteger(char* text, size_t size, long value)
{
    snprintf(text, size, "%ld", value);
}

void displayLinear(char* text, size_t size, float value)
{
    snprintf(text, size, "%0.2f", static_cast<double>(value));
}

void displayDecibels(char* text, size_t size, float level)
{
    // log10 of a negative level is NaN, which would print as "nan".
    const float db = level > 0.0f ? std::log10(level) * 19.931568f : -INFINITY;
    snprintf(text, size, "%0.2f", static_cast<double>(db));
}

void displaySwitch(char* text, size_t size, bool on)
{
    snprintf(text, size, "%s", on ? "ON" : "OFF");
}

void displayNothing(char* text, size_t size)
{
    if (size > 0)
        text[0] = '\0';
}

void formatVersionText(char* text, size_t size, long version)
{
    long a, b, c;
    if (version > 65536)
    {
        a = version >> 16;
        b = (version >> 8) & 255;
        c = version & 255;
    }
    else
    {
        a = version / 1000;
        b = (version % 1000) / 100;
        c = (version % 100) / 10;
    }
    snprintf(text, size, "%ld.%ld.%ld", a, b, c);
}
