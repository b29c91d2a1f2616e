// A 32-bit float WAV file written to a descriptor: the format tag of floating point,
// its fmt chunk with the size of its extension (none) and a fact chunk with the frame
// count, so that every common reader takes it without a warning.
#pragma once

#include <cstdint>
#include <string>

class FloatWav
{
public:
    // fd: a file open for writing at its start, which stays the caller's.
    explicit FloatWav(int fd) : fd_(fd) {}

    // Each returns false with reason() set when it fails.
    bool start(int channels, int rate);
    // Interleaved frames; beyond what a WAV file can count only the frames that fit
    // are written.
    bool write(const float* frames, long count);
    // Writes the sizes and the frame count into the header.
    bool finish();

    const std::string& reason() const { return reason_; }
    // The last write failed for want of room in the header's sizes, not of the system.
    bool full() const { return full_; }

    // The most data bytes that the 32-bit sizes of the header can count.
    static const uint64_t kMostDataBytes;

private:
    bool fail(const std::string& why);

    int fd_;
    int channels_ = 0;
    uint64_t frames_ = 0;
    bool full_ = false;
    std::string reason_;
};
