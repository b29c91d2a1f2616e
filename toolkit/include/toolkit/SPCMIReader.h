// The system's raw sound format: one header line, then native-order PCM frames
// from byte dataStart, read in chunks of chunkFrames frames. One reader per load.
#pragma once

#include <cstdint>
#include <cstdio>

class BufferAudio;

class SPCMIReader
{
public:
    explicit SPCMIReader(const char* path);
    virtual ~SPCMIReader();

    SPCMIReader(const SPCMIReader&) = delete;
    SPCMIReader& operator=(const SPCMIReader&) = delete;

    // Reads the whole file into b; b's loaded is set only on success. Float samples
    // that are NaN or infinite load as 0, with a console line that says how many.
    bool read(BufferAudio* b);
    // Convert n <= chunkFrames frames from frame start; false when the data run short.
    bool readMonoChunk(int32_t start, int32_t n, float* destination);
    bool readStereoChunk(int32_t start, int32_t n, float* first, float* second);

private:
    bool readHeaderLine();
    bool holdChunk(int32_t start, int32_t n);

    FILE* file;
    char* path;
    char* name;
    int32_t ver;
    int32_t ch;
    int32_t bps;
    float sr;
    int32_t frames;
    int32_t dataStart;
    int32_t filePosFrame;
    unsigned char* chunkBuffer;
    int32_t chunkStart;
    int32_t chunkFrames;
    int32_t framesInChunk;
    bool hasChunk;
    int64_t silenced; // float samples not finite, loaded as 0
    int32_t peakBits; // of the samples converted so far (BufferAudio::largestMagnitude)
};
