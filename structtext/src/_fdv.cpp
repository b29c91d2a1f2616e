#include "structtext/_fdv.h"

_fdv::_fdv(const char* name) : NamedObj(name) {}

_fdv::~_fdv() = default;

bool _fdv::isTerminal() const
{
    return false;
}

bool _fdv::isStruct() const
{
    return false;
}
