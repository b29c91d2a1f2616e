// AIFF and AIFC: big-endian chunks; AIFC "sowt" (and "42n1") data are little-endian
// samples, every other compression type is read as big-endian integers.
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
