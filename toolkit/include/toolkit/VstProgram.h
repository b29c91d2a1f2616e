// A program (preset): a name and its data, a run of NUL-terminated key=value texts.
#pragma once

#include <cstdint>

class VstProgram
{
public:
    VstProgram();
    // name is cut to 199 characters; dataSize bytes of data are copied.
    VstProgram(const char* name, const char* data, int32_t dataSize);
    virtual ~VstProgram();

    VstProgram(const VstProgram&) = delete;
    VstProgram& operator=(const VstProgram&) = delete;

    char name[200];
    char* data;       // owned
    int32_t dataSize; // bytes in data, terminators included
};
