#include "FloatWav.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "WriteAll.h"

namespace
{

// Where the size fields lie: the RIFF size, the fact chunk's frame count, the data size.
const off_t kRiffSize = 4, kFactFrames = 46, kDataSize = 54;
const uint32_t kHeaderBytes = 58;

void put16(std::vector<unsigned char>& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void put_id(std::vector<unsigned char>& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

bool put_at(int fd, off_t at, uint32_t v)
{
    std::vector<unsigned char> b;
    put32(b, v);
    return ::pwrite(fd, b.data(), b.size(), at) == static_cast<ssize_t>(b.size());
}

} // namespace

const uint64_t FloatWav::kMostDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

bool FloatWav::start(int channels, int rate)
{
    channels_ = channels;
    frames_ = 0;
    const uint32_t block = 4u * static_cast<uint32_t>(channels);
    std::vector<unsigned char> b;
    put_id(b, "RIFF");
    put32(b, kHeaderBytes - 8);
    put_id(b, "WAVE");
    put_id(b, "fmt ");
    put32(b, 18);
    put16(b, 3); // IEEE floating point
    put16(b, static_cast<uint32_t>(channels));
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate) * block);
    put16(b, block);
    put16(b, 32);
    put16(b, 0); // no extension
    put_id(b, "fact");
    put32(b, 4);
    put32(b, 0);
    put_id(b, "data");
    put32(b, 0);
    if (!write_all(fd_, b.data(), b.size()))
        return fail(std::strerror(errno));
    return true;
}

bool FloatWav::write(const float* frames, long count)
{
    const uint64_t frameBytes = 4u * static_cast<uint64_t>(channels_);
    const uint64_t room = kMostDataBytes / frameBytes - frames_;
    const uint64_t n = static_cast<uint64_t>(count) < room ? static_cast<uint64_t>(count) : room;
    static_assert(sizeof(float) == 4, "samples are written as 4-byte floats");
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const bool written = write_all(fd_, frames, n * frameBytes);
#else
    std::vector<unsigned char> b;
    for (uint64_t i = 0; i < n * static_cast<uint64_t>(channels_); ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &frames[i], 4);
        put32(b, bits);
    }
    const bool written = write_all(fd_, b.data(), b.size());
#endif
    if (!written)
        return fail(std::strerror(errno));
    frames_ += n;
    full_ = n < static_cast<uint64_t>(count);
    if (full_)
        return fail("a WAV file holds at most 4 GB (a .flac file holds more)");
    return true;
}

bool FloatWav::finish()
{
    const uint64_t data = frames_ * 4u * static_cast<uint64_t>(channels_);
    const uint32_t riff = static_cast<uint32_t>(data + (kHeaderBytes - 8));
    const uint32_t frames = frames_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(frames_);
    if (!put_at(fd_, kRiffSize, riff) || !put_at(fd_, kFactFrames, frames) ||
        !put_at(fd_, kDataSize, static_cast<uint32_t>(data)))
        return fail(std::strerror(errno));
    return true;
}

bool FloatWav::fail(const std::string& why)
{
    reason_ = why;
    return false;
}
