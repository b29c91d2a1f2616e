// The AIFF reader over a stdio stream.
#pragma once

#include "toolkit/AIFFReader.h"
#include "toolkit/StdioReader.h"

class AIFFReader_File : public StdioReader<AIFFReader>
{
public:
    // The module's reader, made at static initialisation and never destroyed.
    static AIFFReader_File& moduleReader();
};
