#include "structtext/_fdvtr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "structtext/ExportContext.h"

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

_fdvt* _fdvtr::clone(const char* newName) const
{
    return new _fdvtr(newName, value);
}

void _fdvtr::exportValue(ExportContext& context) const
{
    // Seventeen digits read back as the same double. A whole value gets a point,
    // so that it reads back as a real and not as a (saturated) integer.
    char digits[64];
    int n = std::snprintf(digits, sizeof digits, "%.17g", value);
    if (!std::isfinite(value))
        context.failed = true;
    else if (std::strpbrk(digits, ".e") == nullptr)
        n = std::snprintf(digits, sizeof digits, "%.17g.0", value);
    context.append(digits, static_cast<std::size_t>(n));
}
