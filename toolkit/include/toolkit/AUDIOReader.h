// Reader of a whole sample file into a BufferAudio. The parsing classes (AIFFReader,
// WAVEReader) take every byte through readBytes; a back end supplies the bytes.
#pragma once

#include <cstdint>

class BufferAudio;

// A sample rate the players can step through: positive and finite. Otherwise posts
// why fileName is refused and returns false.
bool usableSampleRate(double rate, const char* fileName);

class AUDIOReader
{
public:
    AUDIOReader();
    AUDIOReader(const AUDIOReader&) = delete;
    AUDIOReader& operator=(const AUDIOReader&) = delete;

    virtual void resetBuffer() = 0;
    // Called only when the buffer is used up; leaves available 0 at the end of the data,
    // and readErrno the error of a read that failed (0 when the file just ended).
    virtual void fillBuffer() = 0;
    virtual void skip(uint32_t n) = 0;
    virtual ~AUDIOReader();
    // Parses the header, then sizes, allocates and fills b; sets b's loaded.
    virtual bool readHeader(BufferAudio* b) = 0;
    // Reads the whole file at path into b; the file is closed again before it returns.
    virtual bool open(const char* path, BufferAudio* b) = 0;
    // Converts up to *count samples of the data chunk, channel 0 to first and
    // channel 1 to second; *count goes down by the samples read.
    virtual bool readSamples(uint32_t* count, float* first, float* second) = 0;
    virtual bool close() = 0;

    // Copies n bytes of the data, refilling the buffer at most once.
    bool readBytes(void* destination, uint32_t n);

protected:
    // Fills the allocated b from the data chunk and marks it loaded.
    bool readAllSamples(BufferAudio* b);
    // Passes over a chunk of n bytes and the pad byte that follows an odd size.
    void skipChunk(uint32_t n);
    // The 16- and 24-bit integer samples of the data chunk, for readSamples; their
    // largest magnitude goes into peakBits.
    bool readPcmSamples(uint32_t* count, float* first, float* second, bool littleEndian);

    unsigned char* buffer;
    uint32_t available;
    uint32_t offset;
    const char* fileName;
    uint16_t bitsPerSample;
    uint16_t channels;
    uint32_t dataBytes;
    int readErrno;
    int32_t peakBits; // of the samples read so far (BufferAudio::largestMagnitude)
};
