#include "structtext/_fdvtr.h"

#include <cmath>
#include <cstdint>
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
    // Seventeen digits read back as the same double. A whole value is written as an
    // integer, except beyond what the reader's integers hold (it saturates their
    // digits at INT32_MAX, before any sign): there the point keeps it a real.
    char digits[64];
    int n = std::snprintf(digits, sizeof digits, "%.17g", value);
    if (!std::isfinite(value))
        context.failed = true;
    else if (std::strpbrk(digits, ".e") == nullptr && std::fabs(value) > INT32_MAX)
        n = std::snprintf(digits, sizeof digits, "%.17g.0", value);
    context.append(digits, static_cast<std::size_t>(n));
}
