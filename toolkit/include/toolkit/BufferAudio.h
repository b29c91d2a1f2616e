// One sound in memory: 32-bit float samples in a single allocation, channel c
// starting c x capacity samples after channel 0 (not interleaved).
#pragma once

#include <cstddef>
#include <cstdint>

class BufferAudio
{
public:
    // Copies name and path; either may be null.
    BufferAudio(const char* name, const char* path);
    ~BufferAudio();

    BufferAudio(const BufferAudio&) = delete;
    BufferAudio& operator=(const BufferAudio&) = delete;

    // Sets channels and frames, capacity = frames, sampleCount = frames x channels.
    // Sizes a header could not describe (negative counts, channels below 1 with
    // frames, more than INT32_MAX samples) leave the record empty and unallocatable.
    // Samples already held are released first.
    void setSize(int64_t channels, int64_t frames);
    // Takes sampleCount floats (an empty but non-null array for 0) and sets the
    // channel pointers; false, with the pointers null, when no array was obtained.
    // Samples already held are released first. Leaves loaded false.
    bool allocate();
    // Back to empty: sizes and rate 0, samples released; name and path kept.
    void clear();
    // Sets peak from the samples held.
    void measurePeak();
    // The readers measure the peak block by block as they convert, in their one pass
    // over the file: the largest of most and the magnitudes of samples[0] to
    // samples[n - 1], as bits (without the sign bit, the bits of a float order as its
    // magnitude does, and an infinity's or a NaN's lie above every finite one's).
    static int32_t largestMagnitude(const float* samples, size_t n, int32_t most);
    // The peak of that largest magnitude: +inf when it is no finite number.
    static float peakOf(int32_t most);

    char* name;
    char* path;
    float sampleRate;
    int32_t channels;
    int32_t frames;
    int32_t capacity;
    int32_t sampleCount;
    float* data;
    float* mono;
    float* left;
    float* right;
    bool loaded;
    // The largest magnitude among the samples, or +inf when not measured since they
    // were written or when one of them is not finite.
    float peak;

private:
    void releaseSamples();

    bool sizeRefused_;
};
