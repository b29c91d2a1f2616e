// AIFF and AIFC: big-endian chunks. AIFC data of the little-endian integer types
// ("sowt", "42ni", "42n1", "23ni") are read little-endian, those of the big-endian integer
// types ("NONE", "twos", "in24", "in32") big-endian; every other type is refused.
#pragma once

#include "toolkit/AUDIOReader.h"

// The 80-bit extended-precision sample rate of a "COMM" chunk, big-endian.
double extendedToDouble(const unsigned char bytes[10]);

class AIFFReader : public AUDIOReader
{
public:
    AIFFReader();
    ~AIFFReader() override;

    bool readHeader(BufferAudio* b) override;
    bool readSamples(uint32_t* count, float* first, float* second) override;

protected:
    bool littleEndian;
};
