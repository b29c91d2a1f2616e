#include "toolkit/WAVEReader.h"

#include <cstdio>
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

const uint16_t kPcm = 0x0001;
const uint16_t kExtensible = 0xFFFE;

// The extension of an extensible "fmt " chunk: size, valid bits, channel mask and the
// sub-format's GUID, whose first two bytes are the format tag it stands for.
const uint32_t kExtensionBytes = 24;
const unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

const char* formatName(uint16_t tag)
{
    switch (tag)
    {
    case 0x0002:
        return "ADPCM";
    case 0x0003:
        return "floating point";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return "mu-law";
    case 0x0011:
        return "IMA ADPCM";
    case 0x0055:
        return "MPEG layer 3";
    default:
        return nullptr;
    }
}

void describeTag(char* text, size_t size, uint16_t tag)
{
    const char* name = formatName(tag);
    snprintf(text, size, name ? "0x%04X (%s)" : "0x%04X", tag, name);
}

} // namespace

WAVEReader::WAVEReader() = default;

bool WAVEReader::acceptFormat(uint16_t tag, uint32_t n, uint32_t* consumed)
{
    char format[80];
    describeTag(format, sizeof format, tag);
    bool pcm = tag == kPcm;
    if (tag == kExtensible)
    {
        // Common tools write every 24-bit and every multi-channel file this way.
        unsigned char extension[kExtensionBytes];
        if (n < *consumed + kExtensionBytes)
            snprintf(format, sizeof format, "0xFFFE (extensible) without its sub-format");
        else if (!readBytes(extension, kExtensionBytes))
            return false;
        else
        {
            *consumed += kExtensionBytes;
            const uint16_t subFormat = le16(extension + 8);
            const bool standard = memcmp(extension + 10, kGuidTail, sizeof kGuidTail) == 0;
            pcm = standard && subFormat == kPcm;
            char sub[32];
            describeTag(sub, sizeof sub, subFormat);
            if (standard)
                snprintf(format, sizeof format, "0xFFFE (extensible) of sub-format %s", sub);
            else
                snprintf(format, sizeof format, "0xFFFE (extensible) of a sub-format of its own");
        }
    }
    if (!pcm)
        error("Can't read file or resource %s because WAVE format %s is not integer PCM\n",
              fileName, format);
    return pcm;
}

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
            uint32_t consumed = 16;
            if (!acceptFormat(formatTag, n, &consumed))
                return false;
            if (!usableSampleRate(rate, fileName))
                return false;
            b->sampleRate = static_cast<float>(rate);
            haveFmt = true;
            if (n > consumed)
                skip(n - consumed);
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
