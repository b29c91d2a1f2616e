#include "structtext/_fdvtr.h"

_fdvtr::_fdvtr(const char* name, double value) : _fdvt(name), value(value) {}

bool _fdvtr::isReal() const
{
    return true;
}

bool _fdvtr::getInt(int* out) const
{
    *out = 0;
    return false;
}

bool _fdvtr::getLong(long* out) const
{
    *out = 0;
    return false;
}

bool _fdvtr::getFloat(float* out) const
{
    *out = static_cast<float>(value);
    return true;
}

bool _fdvtr::getDouble(double* out) const
{
    *out = value;
    return true;
}

bool _fdvtr::getString(char** out) const
{
    *out = nullptr;
    return false;
}
