#include "structtext/_fdvti.h"

#include <cstdio>

#include "structtext/ExportContext.h"

_fdvti::_fdvti(const char* name, int value) : _fdvt(name), value(value) {}

bool _fdvti::isInt() const
{
    return true;
}

bool _fdvti::getInt(int* out) const
{
    *out = value;
    return true;
}

bool _fdvti::getLong(long* out) const
{
    *out = value;
    return true;
}

bool _fdvti::getFloat(float* out) const
{
    *out = static_cast<float>(value);
    return true;
}

bool _fdvti::getDouble(double* out) const
{
    *out = static_cast<double>(value);
    return true;
}

bool _fdvti::getString(char** out) const
{
    *out = nullptr;
    return false;
}

_fdvt* _fdvti::clone(const char* newName) const
{
    return new _fdvti(newName, value);
}

void _fdvti::exportValue(ExportContext& context) const
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    context.append(digits, static_cast<std::size_t>(n));
}
