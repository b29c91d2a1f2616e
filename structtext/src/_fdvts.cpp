#include "structtext/_fdvts.h"

#include <cstdlib>
#include <cstring>

_fdvts::_fdvts(const char* name, const char* text)
    : _fdvt(name), text(text != nullptr ? strdup(text) : nullptr)
{
}

_fdvts::~_fdvts()
{
    std::free(text);
    text = nullptr;
}

bool _fdvts::isString() const
{
    return true;
}

bool _fdvts::getInt(int* out) const
{
    *out = 0;
    return false;
}

bool _fdvts::getLong(long* out) const
{
    *out = 0;
    return false;
}

bool _fdvts::getFloat(float* out) const
{
    *out = 0.0f;
    return false;
}

bool _fdvts::getDouble(double* out) const
{
    *out = 0.0;
    return false;
}

bool _fdvts::getString(char** out) const
{
    *out = text;
    return true;
}
