#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime.h"
#include "toolkit/AIFFReader_File.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/WAVEReader_File.h"
#include "gtest/gtest.h"
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

using testsupport::Bytes;
using testsupport::chunk;
using testsupport::errorLines;
using testsupport::TempFile;

namespace
{

// ---- byte-built files ----

Bytes comm(unsigned channels, uint32_t frames, unsigned bits, double rate = 44100.0,
           const char* compression = nullptr)
{
    Bytes b;
    b.be16(channels).be32(frames).be16(bits).ext80(rate);
    if (compression)
        b.text(compression).u8(0).u8(0); // an empty compression name, padded
    return b;
}

// A "COMM" body whose rate has the given exponent (sign included) and mantissa 1.0.
Bytes withExponent(Bytes c, unsigned exponent)
{
    c.data[8] = static_cast<unsigned char>(exponent >> 8);
    c.data[9] = static_cast<unsigned char>(exponent);
    return c;
}

Bytes ssnd(const Bytes& samples, uint32_t offset = 0, uint32_t blockSize = 0)
{
    Bytes b;
    b.be32(offset).be32(blockSize);
    for (uint32_t k = 0; k < offset; ++k)
        b.u8(0xEE);
    return b.append(samples);
}

Bytes form(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body;
    body.text(type);
    for (const Bytes& c : chunks)
        body.append(c);
    Bytes file;
    return file.text("FORM").be32(static_cast<uint32_t>(body.size())).append(body);
}

Bytes aiff(const Bytes& commBody, const Bytes& ssndBody, const char* type = "AIFF")
{
    return form(type, {chunk("COMM", commBody, true), chunk("SSND", ssndBody, true)});
}

Bytes fmt(unsigned tag, unsigned channels, unsigned bits, uint32_t rate = 44100, int extra = 0)
{
    Bytes b;
    b.le16(tag).le16(channels).le32(rate).le32(rate * channels * bits / 8);
    b.le16(channels * bits / 8).le16(bits);
    if (extra > 0)
        b.le16(extra - 2);
    for (int k = 2; k < extra; ++k)
        b.u8(0);
    return b;
}

// The extensible "fmt " chunk, its sub-format GUID built on the given format tag.
Bytes fmtExtensible(unsigned channels, unsigned bits, unsigned subFormat = 1)
{
    Bytes b = fmt(0xFFFE, channels, bits);
    b.le16(22).le16(bits).le32((1u << channels) - 1);
    b.le32(subFormat).le16(0x0000).le16(0x0010);
    for (unsigned v : {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        b.u8(v);
    return b;
}

// The same with a GUID outside the standard family.
Bytes otherGuid(Bytes f)
{
    f.data[39] ^= 1;
    return f;
}

Bytes riff(const std::vector<Bytes>& chunks, const char* type = "WAVE")
{
    Bytes body;
    body.text(type);
    for (const Bytes& c : chunks)
        body.append(c);
    Bytes file;
    return file.text("RIFF").le32(static_cast<uint32_t>(body.size())).append(body);
}

Bytes wave(const Bytes& fmtBody, const Bytes& data)
{
    return riff({chunk("fmt ", fmtBody, false), chunk("data", data, false)});
}

Bytes be16s(std::initializer_list<unsigned> values)
{
    Bytes b;
    for (unsigned v : values)
        b.be16(v);
    return b;
}

Bytes le16s(std::initializer_list<unsigned> values)
{
    Bytes b;
    for (unsigned v : values)
        b.le16(v);
    return b;
}

// A chunk whose declared size differs from the bytes that follow it.
Bytes rawChunk(const char* id, uint32_t size, const Bytes& bytes, bool bigEndian)
{
    Bytes c;
    c.text(std::string(id, 4));
    bigEndian ? c.be32(size) : c.le32(size);
    return c.append(bytes);
}

// ---- loading ----

struct Loaded
{
    bool ok;
    std::unique_ptr<BufferAudio> b;
    std::vector<std::string> errors;
};

enum Format
{
    Aiff,
    Wave
};

Loaded load(Format format, const Bytes& bytes, const std::string& path)
{
    TempFile file(path, bytes);
    host::console_clear();
    Loaded l;
    l.b = std::make_unique<BufferAudio>("id", file.path.c_str());
    AUDIOReader& reader = format == Aiff
                              ? static_cast<AUDIOReader&>(AIFFReader_File::moduleReader())
                              : WAVEReader_File::moduleReader();
    l.ok = reader.open(file.path.c_str(), l.b.get());
    l.errors = errorLines();
    return l;
}

std::string withPath(std::string text, const std::string& path)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

const char kTruncated[] = "Can't read content of the buffer errno=0 : end of file\n";
const char kSizeNotDefined[] = "Calling BufferAudio::setSize(...) but buffer size not defined";

struct ReadCase
{
    const char* name;
    Format format;
    Bytes file;
    bool ok;
    int channels;
    std::vector<float> first;  // channel 0
    std::vector<float> second; // channel 1, when the sound has one
    std::string error;         // the one error expected ("%s" the path)
    float rate = 44100.0f;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class AudioReaders : public testing::TestWithParam<ReadCase>
{
};

TEST_P(AudioReaders, LoadOrRefuse)
{
    const ReadCase& c = GetParam();
    Loaded l = load(c.format, c.file, c.name);
    const std::string path = l.b->path;
    EXPECT_EQ(l.ok, c.ok);
    EXPECT_EQ(l.b->loaded, c.ok);
    if (c.error.empty())
    {
        EXPECT_TRUE(l.errors.empty()) << l.errors.front();
    }
    else
    {
        EXPECT_EQ(l.errors, std::vector<std::string>{withPath(c.error, path)});
    }
    if (!c.ok)
        return;
    EXPECT_EQ(l.b->channels, c.channels);
    EXPECT_EQ(l.b->sampleRate, c.rate);
    ASSERT_EQ(l.b->frames, static_cast<int>(c.first.size()));
    ASSERT_NE(l.b->data, nullptr);
    EXPECT_EQ(std::vector<float>(l.b->mono, l.b->mono + l.b->frames), c.first);
    if (c.channels > 1)
    {
        EXPECT_EQ(l.b->right - l.b->data, l.b->capacity);
        EXPECT_EQ(std::vector<float>(l.b->right, l.b->right + l.b->frames), c.second);
    }
}

const float k15 = 1.0f / 32768.0f;
const float k23 = 1.0f / 8388608.0f;

Bytes stereo16 = be16s({0x0001, 0x8000, 0x4000, 0x7FFF, 0xFFFF, 0x0000});
std::vector<float> stereo16L = {k15, 0.5f, -k15};
std::vector<float> stereo16R = {-1.0f, 32767 * k15, 0.0f};

Bytes sixBytes(std::initializer_list<unsigned> bytes)
{
    Bytes b;
    for (unsigned v : bytes)
        b.u8(v);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Aiff, AudioReaders,
    testing::Values(
        ReadCase{"aiff16Stereo", Aiff, aiff(comm(2, 3, 16), ssnd(stereo16)), true, 2, stereo16L,
                 stereo16R, ""},
        ReadCase{"aifcSowt",
                 Aiff,
                 form("AIFC", {chunk("FVER", Bytes().be32(0xA2805140), true),
                               chunk("COMM", comm(1, 2, 16, 22050, "sowt"), true),
                               chunk("SSND", ssnd(sixBytes({0x01, 0x00, 0x00, 0x80})), true)}),
                 true,
                 1,
                 {k15, -1.0f},
                 {},
                 "",
                 22050.0f},
        ReadCase{
            "aifcNone",
            Aiff,
            aiff(comm(1, 2, 16, 44100, "NONE"), ssnd(sixBytes({0x01, 0x00, 0x00, 0x80})), "AIFC"),
            true,
            1,
            {256 * k15, 128 * k15},
            {},
            ""},
        ReadCase{"aiff24",
                 Aiff,
                 aiff(comm(1, 3, 24), ssnd(sixBytes({0x80, 0, 0, 0x7F, 0xFF, 0xFF, 0, 0, 1}))),
                 true,
                 1,
                 {-1.0f, 8388607 * k23, k23},
                 {},
                 ""},
        ReadCase{"aifc24Sowt",
                 Aiff,
                 aiff(comm(2, 1, 24, 44100, "sowt"), ssnd(sixBytes({0, 0, 0x80, 0xFF, 0xFF, 0x7F})),
                      "AIFC"),
                 true,
                 2,
                 {-1.0f},
                 {8388607 * k23},
                 ""},
        ReadCase{"aifcComm18",
                 Aiff,
                 aiff(comm(1, 1, 16), ssnd(sixBytes({0x01, 0x00})), "AIFC"),
                 true,
                 1,
                 {256 * k15},
                 {},
                 ""},
        ReadCase{"aiffOtherChunks",
                 Aiff,
                 form("AIFF", {chunk("MARK", sixBytes({0, 1, 0, 1, 0, 0, 7}), true),
                               chunk("COMM", comm(1, 1, 16), true),
                               chunk("INST", Bytes().be32(0).be32(0).be32(0).be32(0).be32(0), true),
                               chunk("SSND", ssnd(be16s({0x4000})), true)}),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"aiffOffset4",
                 Aiff,
                 aiff(comm(1, 2, 16), ssnd(be16s({0x4000, 0xC000}), 4)),
                 true,
                 1,
                 {0.5f, -0.5f},
                 {},
                 ""},
        ReadCase{"aiffThreeChannels",
                 Aiff,
                 aiff(comm(3, 2, 16), ssnd(be16s({1, 2, 3, 4, 5, 6}))),
                 true,
                 3,
                 {k15, 4 * k15},
                 {2 * k15, 5 * k15},
                 ""},
        ReadCase{"aiffComm20",
                 Aiff,
                 aiff(Bytes(comm(1, 1, 16)).be16(0), ssnd(be16s({0x4000}))),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"aiffOddComm",
                 Aiff,
                 aiff(Bytes(comm(1, 1, 16)).u8(0), ssnd(be16s({0x4000}))),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"aiffNoFrames",
                 Aiff,
                 aiff(comm(1, 0, 16), ssnd(Bytes())),
                 true,
                 1,
                 {},
                 {},
                 kSizeNotDefined},
        ReadCase{"aiffRate",
                 Aiff,
                 aiff(comm(1, 1, 16, 96000), ssnd(be16s({0}))),
                 true,
                 1,
                 {0.0f},
                 {},
                 "",
                 96000.0f},
        // AIFC types of plain integers load in their byte order; any other is refused.
        ReadCase{"aifcTwos",
                 Aiff,
                 aiff(comm(1, 1, 16, 44100, "twos"), ssnd(be16s({0x4000})), "AIFC"),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"aifcIn24",
                 Aiff,
                 aiff(comm(1, 1, 24, 44100, "in24"), ssnd(sixBytes({0x80, 0, 0})), "AIFC"),
                 true,
                 1,
                 {-1.0f},
                 {},
                 ""},
        ReadCase{"aifc42ni",
                 Aiff,
                 aiff(comm(1, 1, 24, 44100, "42ni"), ssnd(sixBytes({0, 0, 0x80})), "AIFC"),
                 true,
                 1,
                 {-1.0f},
                 {},
                 ""},
        ReadCase{"aifcIma4",
                 Aiff,
                 aiff(comm(1, 64, 16, 44100, "ima4"), ssnd(Bytes().be16(0).be16(0)), "AIFC"),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because AIFC compression type 'ima4' (IMA "
                 "ADPCM) is not integer PCM"},
        ReadCase{"aifcFloat",
                 Aiff,
                 aiff(comm(1, 1, 32, 44100, "fl32"), ssnd(be16s({0, 0})), "AIFC"),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because AIFC compression type 'fl32' (32-bit "
                 "floating point) is not integer PCM"},
        ReadCase{"aifcUnknownType",
                 Aiff,
                 aiff(comm(1, 1, 16, 44100,
                           "ab\x01"
                           "d"),
                      ssnd(be16s({0})), "AIFC"),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because AIFC compression type 'ab?d' is not "
                 "integer PCM"},
        // Rates the players cannot step through.
        ReadCase{"aiffRateZero",
                 Aiff,
                 aiff(comm(1, 1, 16, 0.0), ssnd(be16s({0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because its sample rate 0 is not a positive "
                 "finite number"},
        ReadCase{"aiffRateNegative",
                 Aiff,
                 aiff(comm(1, 1, 16, -48000.0), ssnd(be16s({0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because its sample rate -48000 is not a "
                 "positive finite number"},
        ReadCase{"aiffRateInfinite",
                 Aiff,
                 aiff(withExponent(comm(1, 1, 16), 0x7FFF), ssnd(be16s({0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because its sample rate inf is not a positive "
                 "finite number"},
        ReadCase{"aiffRateBeyondFloat",
                 Aiff,
                 aiff(withExponent(comm(1, 1, 16), 0x43FF), ssnd(be16s({0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because its sample rate inf is not a positive "
                 "finite number"},
        ReadCase{"aiffNotForm",
                 Aiff,
                 riff({}),
                 false,
                 0,
                 {},
                 {},
                 "The file or resource %s is not an AIFF or AIFC valid file"},
        ReadCase{"aiffNotAiff",
                 Aiff,
                 form("WAVE", {}),
                 false,
                 0,
                 {},
                 {},
                 "The file or resource %s is not AIFF or AIFC valid file"},
        ReadCase{"aiffBlockSize",
                 Aiff,
                 aiff(comm(1, 4, 16), ssnd(be16s({1, 2, 3, 4}), 0, 4096)),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s, don't know how to handle offset=0 and "
                 "blocksize=4096, chunksize=8 "},
        ReadCase{"aiffSsndFirst",
                 Aiff,
                 form("AIFF",
                      {chunk("SSND", ssnd(be16s({1})), true), chunk("COMM", comm(1, 1, 16), true)}),
                 false,
                 0,
                 {},
                 {},
                 "Bad file or resource %s : SSND chunk before COMM chunk\n"},
        ReadCase{"aiff8Bits",
                 Aiff,
                 aiff(comm(1, 2, 8), ssnd(be16s({0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 8 bits is not recognized"},
        ReadCase{"aiff32Bits",
                 Aiff,
                 aiff(comm(1, 1, 32), ssnd(be16s({0, 0}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 32 bits is not recognized"},
        ReadCase{"aiffShortData",
                 Aiff,
                 aiff(comm(1, 9, 16), ssnd(be16s({1, 2, 3, 4}))),
                 false,
                 0,
                 {},
                 {},
                 "Remaining chunk of AIFF doesn't correspond to buffer size"},
        ReadCase{"aiffTruncated",
                 Aiff,
                 form("AIFF", {chunk("COMM", comm(1, 4, 16), true),
                               rawChunk("SSND", 16, ssnd(be16s({1, 2})), true)}),
                 false,
                 0,
                 {},
                 {},
                 kTruncated},
        ReadCase{"aiffNoSsnd",
                 Aiff,
                 form("AIFF", {chunk("COMM", comm(1, 4, 16), true)}),
                 false,
                 0,
                 {},
                 {},
                 kTruncated},
        // Headers that would divide by zero, misread or overrun.
        ReadCase{"aiffNoChannels",
                 Aiff,
                 aiff(comm(0, 5, 16), ssnd(be16s({1, 2, 3, 4, 5}))),
                 false,
                 0,
                 {},
                 {},
                 "Cannot create sound buffer of size"},
        ReadCase{"aiffNegativeChannels",
                 Aiff,
                 aiff(comm(0x8000, 1, 16), ssnd(be16s({1}))),
                 false,
                 0,
                 {},
                 {},
                 "Cannot create sound buffer of size"},
        ReadCase{"aiffTooManySamples",
                 Aiff,
                 form("AIFF", {chunk("COMM", comm(2, 0x40000000, 16), true),
                               rawChunk("SSND", 0xFFFFFFF0u, ssnd(be16s({1, 2})), true)}),
                 false,
                 0,
                 {},
                 {},
                 "Cannot create sound buffer of size"},
        ReadCase{"aiffComm10",
                 Aiff,
                 form("AIFF", {rawChunk("COMM", 10, comm(1, 1, 16), true),
                               chunk("SSND", ssnd(be16s({1})), true)}),
                 false,
                 0,
                 {},
                 {},
                 "The file or resource %s is not AIFF or AIFC valid file"},
        ReadCase{"aiffSsnd4",
                 Aiff,
                 form("AIFF", {chunk("COMM", comm(1, 0, 16), true),
                               rawChunk("SSND", 4, ssnd(be16s({1, 2})), true)}),
                 false,
                 0,
                 {},
                 {},
                 "Remaining chunk of AIFF doesn't correspond to buffer size"},
        ReadCase{"aiffOffsetPastEnd",
                 Aiff,
                 form("AIFF", {chunk("COMM", comm(1, 0, 16), true),
                               chunk("SSND", Bytes().be32(100).be32(0).be16(1).be16(2), true),
                               chunk("JUNK", ssnd(Bytes(), 200), true)}),
                 false,
                 0,
                 {},
                 {},
                 "Remaining chunk of AIFF doesn't correspond to buffer size"},
        ReadCase{"aiff4Bits",
                 Aiff,
                 aiff(comm(1, 2, 4), ssnd(be16s({1}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 4 bits is not recognized"},
        ReadCase{"aiff0Bits",
                 Aiff,
                 aiff(comm(1, 2, 0), ssnd(be16s({1}))),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 0 bits is not "
                 "recognized"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Wave, AudioReaders,
    testing::Values(
        ReadCase{"wave16Mono",
                 Wave,
                 wave(fmt(1, 1, 16), le16s({0x0001, 0x8000})),
                 true,
                 1,
                 {k15, -1.0f},
                 {},
                 ""},
        ReadCase{"wave16Stereo", Wave,
                 wave(fmt(1, 2, 16, 48000), le16s({0x0001, 0x8000, 0x4000, 0x7FFF, 0xFFFF, 0})),
                 true, 2, stereo16L, stereo16R, "", 48000.0f},
        ReadCase{"wave24Stereo",
                 Wave,
                 wave(fmt(1, 2, 24),
                      Bytes().le24(0x800000).le24(0x7FFFFF).le24(0x000001).le24(0xFFFFFF)),
                 true,
                 2,
                 {-1.0f, k23},
                 {8388607 * k23, -k23},
                 ""},
        ReadCase{"waveFmt18",
                 Wave,
                 wave(fmt(1, 1, 16, 44100, 2), le16s({0x4000})),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"waveFmt40",
                 Wave,
                 wave(fmt(1, 1, 16, 44100, 24), le16s({0x4000})),
                 true,
                 1,
                 {0.5f},
                 {},
                 ""},
        ReadCase{"waveThreeChannels",
                 Wave,
                 wave(fmt(1, 3, 16), le16s({1, 2, 3, 4, 5, 6})),
                 true,
                 3,
                 {k15, 4 * k15},
                 {2 * k15, 5 * k15},
                 ""},
        ReadCase{
            "waveOddChunk",
            Wave,
            riff({chunk("fmt ", fmt(1, 1, 16), false), chunk("LIST", sixBytes({1, 2, 3}), false),
                  chunk("data", le16s({0x4000}), false)}),
            true,
            1,
            {0.5f},
            {},
            ""},
        ReadCase{
            "waveNoFrames", Wave, wave(fmt(1, 2, 16), Bytes()), true, 2, {}, {}, kSizeNotDefined},
        // The extensible tag with the integer sub-format reads as the plain tag does.
        ReadCase{"waveExtensible24Stereo",
                 Wave,
                 wave(fmtExtensible(2, 24), Bytes().le24(0x800000).le24(0x7FFFFF)),
                 true,
                 2,
                 {-1.0f},
                 {8388607 * k23},
                 ""},
        ReadCase{"waveExtensibleFourChannels",
                 Wave,
                 wave(fmtExtensible(4, 16), le16s({1, 2, 3, 4, 5, 6, 7, 8})),
                 true,
                 4,
                 {k15, 5 * k15},
                 {2 * k15, 6 * k15},
                 ""},
        ReadCase{"waveFloat",
                 Wave,
                 wave(fmt(3, 1, 32), le16s({0, 0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0x0003 (floating point) is "
                 "not integer PCM\n"},
        ReadCase{"waveMuLaw",
                 Wave,
                 wave(fmt(7, 1, 8), sixBytes({0xFF})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0x0007 (mu-law) is not "
                 "integer PCM\n"},
        ReadCase{"waveUnnamedTag",
                 Wave,
                 wave(fmt(0x1234, 1, 16), le16s({0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0x1234 is not integer PCM\n"},
        ReadCase{"waveExtensibleFloat",
                 Wave,
                 wave(fmtExtensible(2, 32, 3), le16s({0, 0, 0, 0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0xFFFE (extensible) of "
                 "sub-format 0x0003 (floating point) is not integer PCM\n"},
        ReadCase{"waveExtensibleOtherGuid",
                 Wave,
                 wave(otherGuid(fmtExtensible(1, 16)), le16s({0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0xFFFE (extensible) of "
                 "a sub-format of its own is not integer PCM\n"},
        ReadCase{"waveExtensibleShort",
                 Wave,
                 wave(fmt(0xFFFE, 1, 16, 44100, 2), le16s({0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because WAVE format 0xFFFE (extensible) "
                 "without its sub-format is not integer PCM\n"},
        ReadCase{"waveRateZero",
                 Wave,
                 wave(fmt(1, 1, 16, 0), le16s({0})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because its sample rate 0 is not a positive "
                 "finite number"},
        ReadCase{"waveDataFirst",
                 Wave,
                 riff({chunk("data", le16s({1}), false), chunk("fmt ", fmt(1, 1, 16), false)}),
                 false,
                 0,
                 {},
                 {},
                 "Bad file or resource %s : data chunk before fmt chunk\n"},
        ReadCase{"waveNotRiff",
                 Wave,
                 form("AIFF", {}),
                 false,
                 0,
                 {},
                 {},
                 "The file or resource %s is not an WAVE valid file\n"},
        ReadCase{"waveNotWave",
                 Wave,
                 riff({}, "AVI "),
                 false,
                 0,
                 {},
                 {},
                 "The file or resource %s is not WAVE valid file\n"},
        ReadCase{"wave8Bits",
                 Wave,
                 wave(fmt(1, 1, 8), sixBytes({1, 2})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 8 bits is not "
                 "recognized\n"},
        ReadCase{
            "waveTruncated",
            Wave,
            riff({chunk("fmt ", fmt(1, 1, 16), false), rawChunk("data", 8, le16s({1}), false)}),
            false,
            0,
            {},
            {},
            kTruncated},
        ReadCase{"waveNoChannels",
                 Wave,
                 wave(fmt(1, 0, 16), le16s({1, 2})),
                 false,
                 0,
                 {},
                 {},
                 "Cannot create sound buffer of size 0\n"},
        ReadCase{"waveNegativeChannels",
                 Wave,
                 riff({chunk("fmt ", fmt(1, 0x8000, 16), false),
                       rawChunk("data", 0x20000, le16s({1}), false)}),
                 false,
                 0,
                 {},
                 {},
                 "Cannot create sound buffer of size -65536\n"},
        ReadCase{
            "waveFmt12",
            Wave,
            riff({rawChunk("fmt ", 12, fmt(1, 1, 16), false), chunk("data", le16s({1}), false)}),
            false,
            0,
            {},
            {},
            "The file or resource %s is not WAVE valid file\n"},
        ReadCase{"wave4Bits",
                 Wave,
                 wave(fmt(1, 1, 4), le16s({1})),
                 false,
                 0,
                 {},
                 {},
                 "Can't read file or resource %s because sample size of 4 bits is not "
                 "recognized\n"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(AudioReaders, MissingFile)
{
    host::console_clear();
    BufferAudio b("id", nullptr);
    const std::string path = testing::TempDir() + "no_such_sound.aif";
    EXPECT_FALSE(AIFFReader_File::moduleReader().open(path.c_str(), &b));
    EXPECT_FALSE(WAVEReader_File::moduleReader().open(path.c_str(), &b));
    const std::string text = "Error while reading " + path + "\nError:" + strerror(ENOENT);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{text, text}));
}

TEST(AudioReaders, ExtendedRate)
{
    struct Row
    {
        std::vector<unsigned> bytes;
        double rate;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Row& row : {
             Row{{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
             Row{{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050.0},
             Row{{0xC0, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, -48000.0},
             Row{{0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, 1.5},
             Row{{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1}, 1.0 + std::ldexp(1.0, -63)},
             Row{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
             Row{{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, inf},
             Row{{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, -inf},
         })
    {
        unsigned char bytes[10];
        for (int k = 0; k < 10; ++k)
            bytes[k] = static_cast<unsigned char>(row.bytes[k]);
        EXPECT_EQ(extendedToDouble(bytes), row.rate);
    }
}

// Loads through the module's readers from several threads never mix their files.
TEST(AudioReaders, ModuleLoadsNeverOverlap)
{
    const int kThreads = 4;
    std::vector<std::unique_ptr<TempFile>> files;
    for (int t = 0; t < kThreads; ++t)
    {
        Bytes samples;
        for (int k = 0; k < 40000; ++k)
            samples.be16(static_cast<unsigned>(t * 1000 + k % 1000));
        files.push_back(std::make_unique<TempFile>("thread" + std::to_string(t) + ".aif",
                                                   aiff(comm(1, 40000, 16), ssnd(samples))));
    }
    std::vector<int> good(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 10; ++round)
                {
                    BufferAudio b("id", nullptr);
                    if (!AIFFReader_File::moduleReader().open(files[t]->path.c_str(), &b) ||
                        b.frames != 40000)
                        continue;
                    bool same = true;
                    for (int k = 0; k < 40000; ++k)
                        same = same && b.mono[k] == (t * 1000 + k % 1000) * k15;
                    good[t] += same;
                }
            });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(good, std::vector<int>(kThreads, 10));
}

// Long data, read a buffer at a time: every sample still converts as its own
// formula gives (v / 32768 or v / 8388608, channel 0 to the first array, channel 1
// to the second, the others dropped), where samples run across a refill (24-bit
// ones, or after an odd SSND offset) and in every byte order.
TEST(AudioReaders, LongDataConvertsEverySampleAsItsFormulaGives)
{
    struct Row
    {
        const char* name;
        Format format;
        const char* compression; // AIFC only: "sowt" for little-endian samples
        unsigned bits;
        unsigned channels;
        uint32_t offset; // bytes of SSND offset before the first frame
    };
    const Row rows[] = {
        {"wave16Mono", Wave, nullptr, 16, 1, 0},   {"wave16Stereo", Wave, nullptr, 16, 2, 0},
        {"wave24Stereo", Wave, nullptr, 24, 2, 0}, {"wave24Three", Wave, nullptr, 24, 3, 0},
        {"wave16Three", Wave, nullptr, 16, 3, 0},  {"aiff16Stereo", Aiff, nullptr, 16, 2, 1},
        {"aiff24Mono", Aiff, nullptr, 24, 1, 0},   {"aiff24Stereo", Aiff, nullptr, 24, 2, 5},
        {"sowt16Stereo", Aiff, "sowt", 16, 2, 3},  {"sowt24Three", Aiff, "sowt", 24, 3, 0},
    };
    const uint32_t frames = 70001; // over two buffers of 64 KB in every row
    for (const Row& row : rows)
    {
        const bool little = row.format == Wave || row.compression != nullptr;
        const uint32_t width = row.bits / 8;
        // Each sample's integer: the extremes first, then a generator's values.
        std::vector<int32_t> values = {row.bits == 16 ? -32768 : -8388608,
                                       row.bits == 16 ? 32767 : 8388607, 0, -1, 1};
        uint32_t seed = 7;
        while (values.size() < size_t(frames) * row.channels)
        {
            seed = seed * 1664525u + 1013904223u;
            values.push_back(static_cast<int32_t>(seed) >> (32 - row.bits));
        }
        Bytes data;
        for (int32_t v : values)
        {
            const uint32_t u = static_cast<uint32_t>(v);
            if (width == 2)
                little ? data.le16(u & 0xFFFF) : data.be16(u & 0xFFFF);
            else
                little ? data.le24(u & 0xFFFFFF) : data.be24(u & 0xFFFFFF);
        }
        const Bytes file =
            row.format == Wave
                ? wave(fmt(1, row.channels, row.bits), data)
                : aiff(comm(row.channels, frames, row.bits, 44100.0, row.compression),
                       ssnd(data, row.offset), row.compression ? "AIFC" : "AIFF");
        Loaded l = load(row.format, file, row.name);
        ASSERT_TRUE(l.ok) << row.name;
        ASSERT_EQ(l.b->frames, static_cast<int>(frames)) << row.name;
        const float divisor = row.bits == 16 ? 32768.0f : 8388608.0f;
        for (uint32_t k = 0; k < frames; ++k)
        {
            ASSERT_EQ(l.b->mono[k], static_cast<float>(values[k * row.channels]) / divisor)
                << row.name << " frame " << k;
            if (row.channels > 1)
            {
                ASSERT_EQ(l.b->right[k], static_cast<float>(values[k * row.channels + 1]) / divisor)
                    << row.name << " frame " << k;
            }
        }
    }
}

} // namespace
