#include "structtext/_fdv.h"

#include <cstdlib>
#include <cstring>

_fdv::_fdv(const char* name) : name(name != nullptr ? strdup(name) : nullptr) {}

_fdv::~_fdv()
{
    std::free(name);
    name = nullptr;
}

bool _fdv::isTerminal() const
{
    return false;
}

bool _fdv::isStruct() const
{
    return false;
}
