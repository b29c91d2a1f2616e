#include "toolkit/VstProgram.h"

#include <cstring>

VstProgram::VstProgram() : name{}, data(nullptr), dataSize(0) {}

VstProgram::VstProgram(const char* name_, const char* data_, int32_t dataSize_)
    : name{}, data(nullptr), dataSize(0)
{
    if (name_ != nullptr)
        std::strncpy(name, name_, sizeof name - 1);
    if (data_ != nullptr && dataSize_ > 0)
    {
        data = new char[dataSize_];
        std::memcpy(data, data_, static_cast<std::size_t>(dataSize_));
        dataSize = dataSize_;
    }
}

VstProgram::~VstProgram()
{
    delete[] data;
}
