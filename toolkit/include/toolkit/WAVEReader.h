// WAVE (RIFF): little-endian chunks, integer PCM only, under the plain format tag or
// the extensible one; other formats are refused with their tag.
#pragma once

#include "toolkit/AUDIOReader.h"

class WAVEReader : public AUDIOReader
{
public:
    WAVEReader();
    ~WAVEReader() override;

    bool readHeader(BufferAudio* b) override;
    bool readSamples(uint32_t* count, float* first, float* second) override;

private:
    // True for integer PCM: the plain tag, or the extensible one with the PCM sub-format,
    // whose extension it reads (consumed counts the chunk's bytes read). Otherwise posts
    // the refusal naming the format.
    bool acceptFormat(uint16_t tag, uint32_t n, uint32_t* consumed);
};
