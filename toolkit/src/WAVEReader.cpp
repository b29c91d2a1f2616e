#include "toolkit/WAVEReader.h"

#include <cstring>

#include "ByteOrder.h"
#include "host/console.h"
#include "toolkit/BufferAudio.h"

using namespace byteorder;

namespace
{

bool isId(const unsigned char* id, const char* text)
{
    return memcmp(id, text, 4) == 0;
}

} // namespace

WAVEReader::WAVEReader() = default;

WAVEReader::~WAVEReader() = default;

bool WAVEReader::readHeader(BufferAudio* b)
{
    unsigned char id[4];
    unsigned char field[16];

    b->clear();
    resetBuffer();

    if (!readBytes(id, 4))
        return false;
    if (!isId(id, "RIFF"))
    {
        error("The file or resource %s is not an WAVE valid file\n", fileName);
        return false;
    }
    if (!readBytes(field, 4) || !readBytes(id, 4))
        return false;
    if (!isId(id, "WAVE"))
    {
        error("The file or resource %s is not WAVE valid file\n", fileName);
        return false;
    }

    bool haveFmt = false;
    uint16_t bits = 0;
    uint16_t channelCount = 0;
    for (;;)
    {
        if (!readBytes(id, 4) || !readBytes(field, 4))
            return false;
        const uint32_t n = le32(field);

        if (isId(id, "fmt "))
        {
            // Shorter than its fixed fields: reading on would run into the next chunk.
            if (n < 16)
            {
                error("The file or resource %s is not WAVE valid file\n", fileName);
                return false;
            }
            if (!readBytes(field, 16))
                return false;
            const uint16_t formatTag = le16(field);
            channelCount = le16(field + 2);
            const uint32_t rate = le32(field + 4);
            bits = le16(field + 14);
            if (formatTag != 1)
                return false;
            b->sampleRate = static_cast<float>(rate);
            haveFmt = true;
            if (n > 16)
                skip(n - 16);
            if (n & 1)
                skip(1);
        }
        else if (isId(id, "data"))
        {
            if (!haveFmt)
            {
                error("Bad file or resource %s : data chunk before fmt chunk\n", fileName);
                return false;
            }
            if (bits < 8)
            {
                error("Can't read file or resource %s because sample size of %d bits is not "
                      "recognized\n",
                      fileName, static_cast<int>(bits));
                return false;
            }
            if (channelCount == 0)
            {
                error("Cannot create sound buffer of size %d\n", 0);
                return false;
            }
            const uint32_t frameCount = n / ((bits / 8u) * channelCount);
            const int16_t signedChannels = static_cast<int16_t>(channelCount);
            b->setSize(signedChannels, frameCount);
            if (n / (bits / 8u) < static_cast<uint32_t>(b->sampleCount))
            {
                error("Remaining chunk of WAVE doesn't correspond to buffer size");
                return false;
            }
            bitsPerSample = bits;
            channels = channelCount;
            dataBytes = n;
            if (!b->allocate())
            {
                // The count the header asked for, as a 32-bit number.
                const int64_t requested = int64_t(signedChannels) * int64_t(frameCount);
                error("Cannot create sound buffer of size %d\n",
                      static_cast<int>(static_cast<uint32_t>(requested)));
                return false;
            }
            return readAllSamples(b);
        }
        else
            skipChunk(n);
    }
}

bool WAVEReader::readSamples(uint32_t* count, float* first, float* second)
{
    if (bitsPerSample == 16 || bitsPerSample == 24)
        return readPcmSamples(count, first, second, true);
    error("Can't read file or resource %s because sample size of %d bits is not recognized\n",
          fileName, static_cast<int>(bitsPerSample));
    return false;
}
