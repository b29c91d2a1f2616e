// WAVE (RIFF): little-endian chunks, integer PCM only.
#pragma once

#include "toolkit/AUDIOReader.h"

class WAVEReader : public AUDIOReader
{
public:
    WAVEReader();
    ~WAVEReader() override;

    bool readHeader(BufferAudio* b) override;
    bool readSamples(uint32_t* count, float* first, float* second) override;
};
