#include "toolkit/AUDIOReader.h"

#include <cmath>
#include <cstring>

#include "ByteOrder.h"
#include "host/console.h"
#include "toolkit/BufferAudio.h"

bool usableSampleRate(double rate, const char* fileName)
{
    if (rate > 0.0 && std::isfinite(rate))
        return true;
    error("Can't read file or resource %s because its sample rate %g is not a positive finite "
          "number",
          fileName, rate);
    return false;
}

AUDIOReader::AUDIOReader()
    : buffer(nullptr), available(0), offset(0), fileName(nullptr), bitsPerSample(0), channels(0),
      dataBytes(0), readErrno(0), peakBits(0)
{
}

AUDIOReader::~AUDIOReader() = default;

bool AUDIOReader::readBytes(void* destination, uint32_t n)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    uint32_t take = n < available ? n : available;
    if (take > 0)
        memcpy(out, buffer + offset, take);
    available -= take;
    offset += take;
    uint32_t remaining = n - take;
    if (remaining == 0)
        return true;

    fillBuffer();
    take = remaining < available ? remaining : available;
    if (take > 0)
        memcpy(out + (n - remaining), buffer + offset, take);
    available -= take;
    offset += take;
    if (take == remaining)
        return true;

    // A file that ends early is no system error: say so rather than print "Success".
    error("Can't read content of the buffer errno=%d : %s\n", readErrno,
          readErrno != 0 ? strerror(readErrno) : "end of file");
    return false;
}

namespace
{

// A sample's bytes as a signed 16- or 24-bit number, divided to [-1, 1). With Ahead
// a 24-bit sample is taken in one 4-byte read, the byte after it then ignored.
template <uint32_t Width, bool Little, bool Ahead = false>
inline float pcmValue(const unsigned char* p)
{
    using namespace byteorder;
    if (Width == 2)
        return static_cast<float>(static_cast<int16_t>(Little ? le16(p) : be16(p))) / 32768.0f;
    if (!Ahead)
        return static_cast<float>(Little ? le24(p) : be24(p)) / 8388608.0f;
    uint32_t u;
    memcpy(&u, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    u = __builtin_bswap32(u);
#endif
    // Bytes 0-2 to the top, then back with the sign of bit 23.
    const int32_t v = static_cast<int32_t>(Little ? u << 8 : __builtin_bswap32(u)) >> 8;
    return static_cast<float>(v) / 8388608.0f;
}

// Converts n whole samples at p, frames one after the other: channel 0 to first,
// channel 1 to second, the others dropped. position is the channel of the first
// sample, and on return that of the sample after the last.
template <uint32_t Width, bool Little, bool Ahead = false>
void convertPcm(const unsigned char* __restrict p, size_t n, uint32_t channels, uint32_t& position,
                float*& firstOut, float*& secondOut)
{
    if (n == 0)
        return;
    float* __restrict first = firstOut;
    float* __restrict second = secondOut;
    size_t i = 0;
    if (channels == 1)
    {
        for (; i < n; ++i)
            first[i] = pcmValue<Width, Little, Ahead>(p + i * Width);
        firstOut = first + n;
        return;
    }
    if (channels == 2)
    {
        if (position == 1)
        {
            *second++ = pcmValue<Width, Little, Ahead>(p);
            i = 1;
        }
        const size_t pairs = (n - i) / 2;
        const unsigned char* frame = p + i * Width;
        for (size_t k = 0; k < pairs; ++k)
        {
            first[k] = pcmValue<Width, Little, Ahead>(frame + 2 * k * Width);
            second[k] = pcmValue<Width, Little, Ahead>(frame + (2 * k + 1) * Width);
        }
        i += 2 * pairs;
        first += pairs;
        second += pairs;
        position = 0;
        if (i < n)
        {
            *first++ = pcmValue<Width, Little, Ahead>(p + i * Width);
            position = 1;
        }
        firstOut = first;
        secondOut = second;
        return;
    }
    for (; i < n; ++i)
    {
        const float value = pcmValue<Width, Little, Ahead>(p + i * Width);
        if (position == 0)
            *first++ = value;
        else if (position == 1)
            *second++ = value;
        if (++position >= channels)
            position = 0;
    }
    firstOut = first;
    secondOut = second;
}

// A block of n samples of width bytes; 24-bit samples but the last take the byte
// after them in the same read.
void convertBlock(const unsigned char* p, uint32_t n, uint32_t width, bool little,
                  uint32_t channels, uint32_t& position, float*& first, float*& second)
{
    if (width == 2)
    {
        little ? convertPcm<2, true>(p, n, channels, position, first, second)
               : convertPcm<2, false>(p, n, channels, position, first, second);
        return;
    }
    little ? convertPcm<3, true, true>(p, n - 1, channels, position, first, second)
           : convertPcm<3, false, true>(p, n - 1, channels, position, first, second);
    p += 3 * (n - 1);
    little ? convertPcm<3, true>(p, 1, channels, position, first, second)
           : convertPcm<3, false>(p, 1, channels, position, first, second);
}

} // namespace

bool AUDIOReader::readPcmSamples(uint32_t* count, float* first, float* second, bool littleEndian)
{
    const uint32_t width = bitsPerSample / 8u;
    uint32_t position = 0;
    while (*count > 0 && dataBytes >= width)
    {
        // The whole samples the buffer holds, converted in one loop; a sample that
        // runs past the buffer's end, or the refill, goes through readBytes.
        unsigned char split[3];
        const unsigned char* p = buffer + offset;
        uint32_t n = available / width;
        if (n == 0)
        {
            if (!readBytes(split, width))
                return false;
            p = split;
            n = 1;
        }
        else
        {
            n = n < *count ? n : *count;
            n = n < dataBytes / width ? n : dataBytes / width;
            available -= n * width;
            offset += n * width;
        }
        dataBytes -= n * width;
        *count -= n;
        float* const firstFrom = first;
        float* const secondFrom = second;
        convertBlock(p, n, width, littleEndian, channels, position, first, second);
        // While the block is in the cache: one pass over the file is all a load makes.
        peakBits = BufferAudio::largestMagnitude(firstFrom, static_cast<size_t>(first - firstFrom),
                                                 peakBits);
        peakBits = BufferAudio::largestMagnitude(
            secondFrom, static_cast<size_t>(second - secondFrom), peakBits);
    }
    return true;
}

bool AUDIOReader::readAllSamples(BufferAudio* b)
{
    uint32_t count = static_cast<uint32_t>(b->sampleCount);
    peakBits = 0;
    if (!readSamples(&count, b->mono, b->right))
        return false;
    b->peak = BufferAudio::peakOf(peakBits);
    b->loaded = true;
    return true;
}

void AUDIOReader::skipChunk(uint32_t n)
{
    skip(n);
    if (n & 1)
        skip(1);
}
