#include "toolkit/NamedObj.h"

#include <cstring>

NamedObj::NamedObj(const char* name_) : name(nullptr)
{
    if (name_ != nullptr)
    {
        const std::size_t size = std::strlen(name_) + 1;
        name = new char[size];
        std::memcpy(name, name_, size);
    }
}

NamedObj::~NamedObj()
{
    delete[] name;
    name = nullptr;
}
