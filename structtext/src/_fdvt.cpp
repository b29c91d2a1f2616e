#include "structtext/_fdvt.h"

_fdvt::_fdvt(const char* name) : _fdv(name) {}

bool _fdvt::isTerminal() const
{
    return true;
}

bool _fdvt::isInt() const
{
    return false;
}

bool _fdvt::isReal() const
{
    return false;
}

bool _fdvt::isString() const
{
    return false;
}
