#include "toolkit/SPCMIReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "toolkit/BufferAudio.h"
#include "gtest/gtest.h"
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

using testsupport::Bytes;
using testsupport::errorLines;
using testsupport::TempFile;

namespace
{

// The header line, zeros up to dataStart, then the frames in the host's order.
template <typename Sample>
Bytes spcmi(const std::string& header, size_t dataStart, const std::vector<Sample>& samples)
{
    Bytes b;
    b.text(header);
    while (b.size() < dataStart)
        b.u8(0);
    for (const Sample& s : samples)
    {
        unsigned char raw[sizeof(Sample)];
        memcpy(raw, &s, sizeof raw);
        for (unsigned char byte : raw)
            b.u8(byte);
    }
    return b;
}

std::string header(int ch, int bps, int frames, int dataStart = 64, const char* sr = "44100")
{
    return "ver=1,ch=" + std::to_string(ch) + ",bps=" + std::to_string(bps) + ",sr=" + sr +
           ",frames=" + std::to_string(frames) + ",dataStart=" + std::to_string(dataStart) +
           ",name=drone\n";
}

struct Read
{
    bool ok;
    std::unique_ptr<BufferAudio> b;
    std::vector<std::string> errors;
};

Read read(const TempFile& file)
{
    host::console_clear();
    Read r;
    r.b = std::make_unique<BufferAudio>(file.path.c_str(), file.path.c_str());
    SPCMIReader reader(file.path.c_str());
    r.ok = reader.read(r.b.get());
    r.errors = errorLines();
    return r;
}

std::vector<float> channel(const BufferAudio& b, int c)
{
    const float* start = c == 0 ? b.left : b.right;
    return std::vector<float>(start, start + b.frames);
}

TEST(SPCMIReader, ReadsTwoChannelsOfShorts)
{
    TempFile f("drone.spcmi",
               spcmi<int16_t>(header(2, 2, 3), 64, {32767, -32768, 0, 16384, -1, 100}));
    Read r = read(f);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.b->loaded);
    EXPECT_EQ(r.b->channels, 2);
    EXPECT_EQ(r.b->sampleRate, 44100.0f);
    // A true division by 32767: -32768 reads slightly below -1.
    EXPECT_EQ(channel(*r.b, 0), (std::vector<float>{1.0f, 0.0f, -1.0f / 32767.0f}));
    EXPECT_EQ(channel(*r.b, 1),
              (std::vector<float>{-32768.0f / 32767.0f, 16384.0f / 32767.0f, 100.0f / 32767.0f}));
    EXPECT_TRUE(r.errors.empty());
}

// A player must never read a NaN or an infinity: those load as 0.
TEST(SPCMIReader, FiniteFloatsArriveUnchangedAndTheOthersAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> values = {0.25f, -3.5f, tiny, nan, inf, -0.0f, -inf, 0.5f};
    const std::vector<float> loaded = {0.25f, -3.5f, tiny, 0.0f, 0.0f, -0.0f, 0.0f, 0.5f};
    for (int ch : {1, 2})
    {
        TempFile f("floats.spcmi", spcmi<float>(header(ch, 4, 8 / ch, 80), 80, values));
        Read r = read(f);
        ASSERT_TRUE(r.ok);
        std::vector<float> got;
        for (int k = 0; k < 8 / ch; ++k)
            for (int c = 0; c < ch; ++c)
                got.push_back(channel(*r.b, c)[static_cast<std::size_t>(k)]);
        EXPECT_EQ(memcmp(got.data(), loaded.data(), sizeof(float) * 8), 0) << ch;
        EXPECT_EQ(r.errors, std::vector<std::string>{"3 samples of " + f.path +
                                                     " are not finite numbers: they play as "
                                                     "silence"});
    }
}

TEST(SPCMIReader, ThreeByteSamplesAreSigned24BitNative)
{
    Bytes data;
    data.text(header(1, 3, 3));
    while (data.size() < 64)
        data.u8(0);
    data.le24(0x7FFFFF).le24(0x800000).le24(0x000001);
    TempFile f("int24.spcmi", data);
    Read r = read(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(channel(*r.b, 0),
              (std::vector<float>{1.0f, -8388608.0f / 8388607.0f, 1.0f / 8388607.0f}));
}

// 40,000 frames come in runs of 16,384, 16,384 and 7,232.
TEST(SPCMIReader, ReadsLongSoundsChunkByChunk)
{
    for (int ch = 1; ch <= 2; ++ch)
    {
        std::vector<int16_t> samples;
        for (int k = 0; k < 40000; ++k)
            for (int c = 0; c < ch; ++c)
                samples.push_back(static_cast<int16_t>(c ? -(k % 30000) : k % 30000));
        TempFile f("long.spcmi", spcmi<int16_t>(header(ch, 2, 40000, 100, "4.41e4"), 100, samples));
        Read r = read(f);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.b->sampleRate, 44100.0f);
        ASSERT_EQ(r.b->frames, 40000);
        for (int k : {0, 16383, 16384, 32767, 32768, 39999})
        {
            EXPECT_EQ(r.b->left[k], (k % 30000) / 32767.0f) << k;
            if (ch == 2)
            {
                EXPECT_EQ(r.b->right[k], -(k % 30000) / 32767.0f) << k;
            }
        }
    }
}

TEST(SPCMIReader, NoFramesLoadsAnEmptyRecord)
{
    TempFile f("empty.spcmi", spcmi<int16_t>(header(1, 2, 0), 64, {}));
    Read r = read(f);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.b->loaded);
    EXPECT_EQ(r.b->frames, 0);
    EXPECT_NE(r.b->data, nullptr);
    EXPECT_EQ(r.errors, std::vector<std::string>{
                            "Calling BufferAudio::setSize(...) but buffer size not defined"});
}

TEST(SPCMIReader, DataShorterThanTheHeaderSays)
{
    struct Row
    {
        std::string header;
        size_t frames;
        const char* from;
        const char* size;
    };
    for (const Row& row :
         {Row{header(1, 2, 10), 8, "0", "10"}, Row{header(1, 2, 20000), 17000, "16384", "3616"},
          Row{header(2, 2, 3, 4096), 0, "0", "3"}})
    {
        TempFile f("short.spcmi", spcmi<int16_t>(row.header, 64, std::vector<int16_t>(row.frames)));
        Read r = read(f);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.b->loaded);
        EXPECT_EQ(r.errors,
                  std::vector<std::string>{std::string("Impossible to read sound from ") +
                                           row.from + ", size=" + row.size + " in " + f.path});
    }
}

TEST(SPCMIReader, MissingFile)
{
    const std::string path = testing::TempDir() + "no_such.spcmi";
    BufferAudio b(path.c_str(), path.c_str());
    SPCMIReader reader(path.c_str());
    host::console_clear();
    host::set_console_echo({});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.read(&b));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Details: ") + strerror(ENOENT) + "\n");
    EXPECT_EQ(errorLines(), std::vector<std::string>{"While reading " + path});
}

// Headers that would misread or overrun are refused before any sample is read.
TEST(SPCMIReader, RefusesBadHeaders)
{
    for (const std::string& text : {
             header(3, 2, 3),
             header(0, 2, 3),
             header(1, 5, 3),
             header(1, 1, 3),
             header(1, 2, -1),
             header(1, 2, 3, -1),
             std::string("ver=1,ch=1,bps=2,sr=44100,frames=3,dataStart=64\n"),
             std::string("ver=1,ch=2,bps=2,sr=44100,frames=1500000000,dataStart=64,name=x\n"),
             std::string("ver=1,ch=1,bps=2,sr=44100,frames=99999999999,dataStart=64,name=x\n"),
             std::string("junk"),
         })
    {
        TempFile f("bad.spcmi", spcmi<int16_t>(text, 64, {1, 2, 3, 4, 5, 6}));
        Read r = read(f);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.b->data, nullptr) << text;
        EXPECT_EQ(r.errors, std::vector<std::string>{"Bad SPCMI header in " + f.path}) << text;
    }
}

// A rate the players cannot step through loads nothing.
TEST(SPCMIReader, RefusesRatesThatCannotPlay)
{
    for (const char* rate : {"0", "-44100", "inf", "nan"})
    {
        TempFile f("rate.spcmi", spcmi<int16_t>(header(1, 2, 2, 64, rate), 64, {1, 2}));
        Read r = read(f);
        EXPECT_FALSE(r.ok) << rate;
        char text[40];
        snprintf(text, sizeof text, "%g", strtod(rate, nullptr));
        EXPECT_EQ(r.errors, std::vector<std::string>{"Can't read file or resource " + f.path +
                                                     " because its sample rate " + text +
                                                     " is not a positive finite number"})
            << rate;
    }
}

} // namespace
