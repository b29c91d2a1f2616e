#include "toolkit/AIFFReader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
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

// A rate beyond the float range becomes infinite rather than undefined, and is refused.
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

// The AIFC compression types whose data are plain signed integers. Little-endian
// 24-bit data come as "42ni" from some writers and as "42n1" from libsndfile.
struct PcmType
{
    const char* id;
    bool littleEndian;
};

const PcmType kPcmTypes[] = {{"NONE", false}, {"twos", false}, {"in24", false}, {"in32", false},
                             {"sowt", true},  {"42ni", true},  {"42n1", true},  {"23ni", true}};

const PcmType* pcmType(const unsigned char* id)
{
    for (const PcmType& type : kPcmTypes)
        if (isId(id, type.id))
            return &type;
    return nullptr;
}

// What the common other types hold, for the refusal.
const char* compressionName(const unsigned char* id)
{
    static const char* const kNames[][2] = {{"fl32", "32-bit floating point"},
                                            {"FL32", "32-bit floating point"},
                                            {"fl64", "64-bit floating point"},
                                            {"FL64", "64-bit floating point"},
                                            {"ulaw", "mu-law"},
                                            {"ULAW", "mu-law"},
                                            {"alaw", "A-law"},
                                            {"ALAW", "A-law"},
                                            {"ima4", "IMA ADPCM"},
                                            {"MAC3", "MACE 3:1"},
                                            {"MAC6", "MACE 6:1"},
                                            {"raw ", "unsigned 8-bit"}};
    for (const auto& name : kNames)
        if (isId(id, name[0]))
            return name[1];
    return nullptr;
}

void refuseCompression(const char* fileName, const unsigned char* id)
{
    char type[5];
    for (int k = 0; k < 4; ++k)
        type[k] = id[k] >= 0x20 && id[k] < 0x7f ? static_cast<char>(id[k]) : '?';
    type[4] = '\0';
    const char* name = compressionName(id);
    char description[64];
    snprintf(description, sizeof description, name ? "'%s' (%s)" : "'%s'", type, name);
    error("Can't read file or resource %s because AIFC compression type %s is not integer PCM",
          fileName, description);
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
                // Compressed or floating-point data read as integers would play as noise.
                const PcmType* type = pcmType(id);
                if (type == nullptr)
                {
                    refuseCompression(fileName, id);
                    return false;
                }
                littleEndian = type->littleEndian;
                skip(n - 22);
            }
            else
            {
                skip(n - 18);
            }
            if (n & 1)
                skip(1);
            const float sampleRate = rateAsFloat(rate);
            if (!usableSampleRate(sampleRate, fileName))
                return false;
            b->sampleRate = sampleRate;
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
