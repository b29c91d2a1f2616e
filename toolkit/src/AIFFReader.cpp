#include "toolkit/AIFFReader.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "ByteOrder.h"
#include "host/console.h"
#include "toolkit/BufferAudio.h"

using namespace byteorder;

double extendedToDouble(const unsigned char bytes[10])
{
    const bool negative = (bytes[0] & 0x80) != 0;
    const int e = (bytes[0] & 0x7f) * 256 + bytes[1];
    const uint32_t hi = be32(bytes + 2);
    const uint32_t lo = be32(bytes + 6);
    double rate;
    if (e == 0 && hi == 0 && lo == 0)
        rate = 0.0;
    else if (e == 0x7fff)
        rate = std::numeric_limits<double>::infinity();
    else
        rate = std::ldexp(static_cast<double>(hi), e - 16414) +
               std::ldexp(static_cast<double>(lo), e - 16446);
    return negative ? -rate : rate;
}

namespace
{

// A rate beyond the float range becomes infinite rather than undefined.
float rateAsFloat(double rate)
{
    if (rate > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (rate < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(rate);
}

bool isId(const unsigned char* id, const char* text)
{
    return memcmp(id, text, 4) == 0;
}

} // namespace

AIFFReader::AIFFReader() : littleEndian(false) {}

AIFFReader::~AIFFReader() = default;

bool AIFFReader::readHeader(BufferAudio* b)
{
    unsigned char id[4];
    unsigned char field[10];

    b->clear();
    resetBuffer();

    if (!readBytes(id, 4))
        return false;
    if (!isId(id, "FORM"))
    {
        error("The file or resource %s is not an AIFF or AIFC valid file", fileName);
        return false;
    }
    if (!readBytes(field, 4))
        return false;
    if (!readBytes(id, 4))
        return false;
    if (!isId(id, "AIFF") && !isId(id, "AIFC"))
    {
        error("The file or resource %s is not AIFF or AIFC valid file", fileName);
        return false;
    }

    bool haveComm = false;
    littleEndian = false;
    for (;;)
    {
        if (!readBytes(id, 4) || !readBytes(field, 4))
            return false;
        const uint32_t n = be32(field);

        if (isId(id, "COMM"))
        {
            // Shorter than its fixed fields: reading on would run into the next chunk.
            if (n < 18)
            {
                error("The file or resource %s is not AIFF or AIFC valid file", fileName);
                return false;
            }
            if (!readBytes(field, 2))
                return false;
            const int16_t channelCount = static_cast<int16_t>(be16(field));
            if (!readBytes(field, 4))
                return false;
            const uint32_t frameCount = be32(field);
            if (!readBytes(field, 2))
                return false;
            const uint16_t bits = be16(field);
            if (!readBytes(field, 10))
                return false;
            const double rate = extendedToDouble(field);
            if (n - 18 > 3)
            {
                if (!readBytes(id, 4))
                    return false;
                // "42n1" is the little-endian 24-bit type that other writers use.
                littleEndian = isId(id, "sowt") || isId(id, "42n1");
                skip(n - 22);
            }
            else
            {
                skip(n - 18);
            }
            if (n & 1)
                skip(1);
            b->sampleRate = rateAsFloat(rate);
            b->setSize(channelCount, frameCount);
            bitsPerSample = bits;
            haveComm = true;
        }
        else if (isId(id, "SSND"))
        {
            if (!readBytes(field, 8))
                return false;
            const uint32_t dataOffset = be32(field);
            const uint32_t blockSize = be32(field + 4);
            if (blockSize != 0)
            {
                error("Can't read file or resource %s, don't know how to handle offset=%d and "
                      "blocksize=%d, chunksize=%d ",
                      fileName, static_cast<int>(dataOffset), static_cast<int>(blockSize),
                      static_cast<int>(n - 8));
                return false;
            }
            if (!haveComm)
            {
                error("Bad file or resource %s : SSND chunk before COMM chunk\n", fileName);
                return false;
            }
            if (bitsPerSample < 8)
            {
                error("Can't read file or resource %s because sample size of %d bits is not "
                      "recognized",
                      fileName, static_cast<int>(bitsPerSample));
                return false;
            }
            // The offset must stay inside the chunk, or the samples would come from
            // whatever follows it.
            if (n < 8 || dataOffset > n - 8 ||
                static_cast<uint32_t>(b->sampleCount) > (n - 8 - dataOffset) / (bitsPerSample / 8u))
            {
                error("Remaining chunk of AIFF doesn't correspond to buffer size");
                return false;
            }
            if (dataOffset != 0)
                skip(dataOffset);
            channels = static_cast<uint16_t>(b->channels);
            dataBytes = n - 8 - dataOffset;
            if (!b->allocate())
            {
                error("Cannot create sound buffer of size");
                return false;
            }
            return readAllSamples(b);
        }
        else
            skipChunk(n);
    }
}

bool AIFFReader::readSamples(uint32_t* count, float* first, float* second)
{
    if (bitsPerSample == 16 || bitsPerSample == 24)
        return readPcmSamples(count, first, second, littleEndian);
    error("Can't read file or resource %s because sample size of %d bits is not recognized",
          fileName, static_cast<int>(bitsPerSample));
    return false;
}
