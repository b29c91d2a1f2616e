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
      dataBytes(0), readErrno(0)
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

bool AUDIOReader::readPcmSamples(uint32_t* count, float* first, float* second, bool littleEndian)
{
    using namespace byteorder;
    const uint32_t width = bitsPerSample / 8u;
    unsigned char bytes[3];
    uint32_t position = 0;
    while (*count > 0 && dataBytes >= width)
    {
        if (!readBytes(bytes, width))
            return false;
        dataBytes -= width;
        --*count;
        float value;
        if (width == 2)
            value =
                static_cast<float>(static_cast<int16_t>(littleEndian ? le16(bytes) : be16(bytes))) /
                32768.0f;
        else
            value = static_cast<float>(littleEndian ? le24(bytes) : be24(bytes)) / 8388608.0f;
        if (position == 0)
            *first++ = value;
        else if (position == 1)
            *second++ = value;
        if (++position >= channels)
            position = 0;
    }
    return true;
}

bool AUDIOReader::readAllSamples(BufferAudio* b)
{
    uint32_t count = static_cast<uint32_t>(b->sampleCount);
    if (!readSamples(&count, b->mono, b->right))
        return false;
    b->loaded = true;
    return true;
}

void AUDIOReader::skipChunk(uint32_t n)
{
    skip(n);
    if (n & 1)
        skip(1);
}
