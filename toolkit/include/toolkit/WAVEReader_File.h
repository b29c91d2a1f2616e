// The WAVE reader over a stdio stream.
#pragma once

#include "toolkit/StdioReader.h"
#include "toolkit/WAVEReader.h"

class WAVEReader_File : public StdioReader<WAVEReader>
{
public:
    // The module's reader, made at static initialisation and never destroyed.
    static WAVEReader_File& moduleReader();
};
