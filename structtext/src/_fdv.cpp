#include "structtext/_fdv.h"

#include <cstring>

#include "structtext/strutil.h"

_fdv::_fdv(const char* name) : NamedObj(name) {}

_fdv::~_fdv()
{
    if (name != nullptr)
        secureZero(name, std::strlen(name));
}

bool _fdv::isTerminal() const
{
    return false;
}

bool _fdv::isStruct() const
{
    return false;
}
