// Appending a track to an existing file as big-endian integer PCM, chunk by chunk
// with a pause before every chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "looper/BufferHandler.h"

class VindrasolBufferHandler;

class BufferWriter
{
public:
    BufferWriter() = default;
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;

    // chunkFrames x chunkFactor, from 1 to 32767.
    virtual int16_t getChunkFrames();
    virtual ~BufferWriter();

    // Takes the settings, checks the request and appends the frames to the file whose
    // path encodedPath carries in the transport encoding.
    void write(float chunkFactor, int chunkFrames, int pauseMicros, int loop, int track,
               int startFrame, int bytesPerSample, int nbSamples, const char* encodedPath);

    int16_t bytesPerSample = 2;
    int16_t chunkFrames = 1024;
    float chunkFactor = 1.0f;
    int32_t pauseMicros = 1000;
    int32_t running = 0;
    int32_t startFrame = 0;
    int32_t totalFrames = 0;
    int32_t framesWritten = 0;
    int32_t bufferFrames = 0;
    BufferHandler* source = nullptr;
    uint8_t* convBuf = nullptr;
    int32_t convBufBytes = 0;
    char* path = nullptr;
    int32_t fd = -1;
    int32_t done = 0;

    // The disk writer's bank; null until the library is set up.
    static VindrasolBufferHandler* _VSolBufferHandler;
    // The process's one writer, made by init.
    static BufferWriter* writer;
    // Where the pauses and the bytes go: usleep and write, replaced by tests.
    static int (*pause)(useconds_t micros);
    static ssize_t (*writeBytes)(int fd, const void* bytes, size_t count);

private:
    // Appends the next frames frames and counts those the file took whole; false, with
    // errno set, when it took fewer.
    bool appendChunk(int frames, int channels);
};

// Makes the writer with its first settings, once.
void init();
// The write entry: refused until init has run.
void writeOneTrackToDisk(float chunkFactor, int chunkFrames, int pauseMicros, int loop, int track,
                         int startFrame, int bytesPerSample, int nbSamples,
                         const char* encodedPath);

// The PCM of count samples, bytesPerSample (2, 3 or 4) bytes each, most significant
// first: clipped at +-1.0, truncated toward zero; a sample that is not a number gives 0.
void convertSamples(const float* samples, int64_t count, int bytesPerSample, uint8_t* out);
// The bytes carried by a transport text, two characters each (low four bits first);
// an odd last character is ignored. The result is owned by the caller (delete[]).
char* decodePath(const char* text);
