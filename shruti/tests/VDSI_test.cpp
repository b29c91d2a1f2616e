#include <gtest/gtest.h>
#include <testsupport/Buffers.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "shruti/ShrutiGenerator.h"
#include "shruti/VDSI.h"
#include "toolkit/BufferAudio.h"

namespace
{

using testsupport::constant;
using testsupport::TempFolder;

const int kVector = 16;

class VDSITest : public testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        engine.startSignals(44100.0f, kVector);
    }

    // Renders one vector into outlets prefilled with a stale value; the status.
    float render()
    {
        for (auto* v : {&left, &right, &state})
            v->assign(kVector, 9.0f);
        float* signals[3] = {left.data(), right.data(), state.data()};
        engine.performVector(false, signals);
        return state[0];
    }

    // An SPCMI file of these frames in the test's folder; its path.
    std::string sound(const std::string& name, const std::vector<float>& left,
                      const std::vector<float>& right = {})
    {
        const std::string path = sounds.file(name);
        EXPECT_TRUE(testsupport::writeSpcmi(path, left, right));
        return path;
    }

    TempFolder sounds;
    VDSI engine;
    std::vector<float> left, right, state;
};

TEST_F(VDSITest, IsActiveOnlyWithAStringPlayingASound)
{
    EXPECT_FALSE(engine.isActive());
    engine.selectFile(0, sound("a.spcmi", constant(300, 0.5f)).c_str());
    EXPECT_FALSE(engine.isActive());
    engine.setOn(0, true);
    EXPECT_FALSE(engine.isActive()) << "the sound is taken up at the next vector";
    render();
    EXPECT_TRUE(engine.isActive());
    EXPECT_TRUE(engine.setBypass(true));
    EXPECT_FALSE(engine.isActive());
    engine.setBypass(false);
    engine.generator->strings[0].player.state = 0;
    EXPECT_FALSE(engine.isActive());
}

TEST_F(VDSITest, OutletsThatCarryNoMixAreZeroed)
{
    EXPECT_EQ(render(), 3.0f);
    for (int i = 0; i < kVector; ++i)
        ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f && (i == 0 || state[i] == 0.0f)) << i;
    engine.selectFile(0, sound("a.spcmi", constant(300, 0.5f)).c_str());
    engine.setOn(0, true);
    EXPECT_EQ(render(), 1.0f);
    EXPECT_EQ(left[kVector - 1], 0.25f);
    EXPECT_EQ(right[0], 0.0f);
}

TEST_F(VDSITest, AStereoSoundRenderedFromItsLeftChannelIsMixedAsMono)
{
    engine.selectFile(0, sound("s.spcmi", constant(300, 0.5f), constant(300, -0.5f)).c_str());
    engine.setOn(0, true);
    engine.generator->strings[0].player.monoOnly = true;
    EXPECT_EQ(render(), 2.0f);
    EXPECT_EQ(left[3], 0.25f);
    EXPECT_EQ(right[3], 0.25f);
}

// Levels bounded to 1000 still multiply along a chain of objects: both mix outlets
// hold finite values.
TEST_F(VDSITest, TheMixStaysFiniteWhateverTheSoundsAndLevels)
{
    engine.selectFile(0, sound("s.spcmi", constant(300, 3e38f), constant(300, 1e30f)).c_str());
    engine.selectFile(1, sound("m.spcmi", constant(300, -3e38f)).c_str());
    for (int k = 0; k < 2; ++k)
    {
        engine.setOn(k, true);
        engine.setFader(k, 1000.0f);
    }
    engine.setGeneralFader(1000.0f);
    EXPECT_EQ(render(), 2.0f);
    // Left: two infinities of opposite signs, no value at all; right: one infinity.
    EXPECT_EQ(left, std::vector<float>(kVector, 0.0f));
    EXPECT_EQ(right, std::vector<float>(kVector, -FLT_MAX));
    engine.setOn(1, false);
    render();
    EXPECT_EQ(left, std::vector<float>(kVector, FLT_MAX));
    EXPECT_EQ(right, std::vector<float>(kVector, 1e30f * 1e6f)) << "finite: its own bits";
}

// The first two channels of a wider sound play in stereo; a mono rendering keeps
// the first: here silent, so a sound mixed from the first alone would be silence.
TEST_F(VDSITest, ASoundOfFourChannelsPlaysItsFirstTwo)
{
    const std::string path = sounds.file("four.wav");
    ASSERT_TRUE(testsupport::writeWave(path, 300, 4,
                                       [](int c, int) { return c == 0 ? 0.0f : 0.125f * c; }));
    engine.selectFile(0, path.c_str());
    engine.setOn(0, true);
    EXPECT_EQ(render(), 2.0f);
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[3], 0.125f * 0.5f);
    engine.generator->strings[0].player.monoOnly = true;
    render();
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[3], 0.0f);
}

} // namespace

// A string at level 0 skips its kernel only where the mix and the status come out
// bit for bit as rendering it would, or as silence where the mix would hold only
// zeros (see the drone's own test of the rule).
TEST(VDSISilentStrings, MixBitForBitAsRendered)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto wave = [](int c, int f) { return static_cast<float>(std::sin(0.01 * f + c)) * 0.5f; };
    struct String
    {
        float level;
        float rate;
        int channels;
        std::function<float(int, int)> sample;
    };
    struct Case
    {
        const char* what;
        float general;
        std::vector<String> strings;
    } cases[] = {
        {"a string at 0 beside two sounding",
         1.0f,
         {{0.5f, 40000.0f, 2, wave}, {0.0f, 47000.0f, 1, wave}, {0.7f, 44100.0f, 1, wave}}},
        {"the only sounding string mixes -0.0",
         1.0f,
         {{0.0f, 40000.0f, 1, wave}, {0.5f, 44100.0f, 1, [](int, int) { return -0.0f; }}}},
        {"the general level at 0", 0.0f, {{0.5f, 40000.0f, 2, wave}, {0.7f, 47000.0f, 1, wave}}},
        {"a level-0 sound with a NaN",
         1.0f,
         {{0.5f, 40000.0f, 1, wave},
          {0.0f, 47000.0f, 2, [&](int c, int f) { return f == 300 ? nan : wave(c, f); }}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> rendered[2];
        for (int skipping = 0; skipping <= 1; ++skipping)
        {
            host::set_console_echo({});
            StringPlayer::allowSkipping(skipping == 1);
            VDSI engine;
            engine.startSignals(44100.0f, kVector);
            std::vector<std::unique_ptr<BufferAudio>> sounds;
            ShrutiGenerator& g = *engine.generator;
            g.setGeneralFader(c.general);
            for (size_t k = 0; k < c.strings.size(); ++k)
            {
                const String& s = c.strings[k];
                sounds.push_back(testsupport::makeBuffer(700, s.channels, s.sample, s.rate));
                StringPlayer& p = g.strings[k].player;
                p.buffer = sounds.back().get();
                p.setRegionEnd(700);
                p.setRegionStart(0);
                p.loop = k == 0;
                p.loopCount = 3;
                p.trigger(0);
                g.setOn(static_cast<long>(k), true);
                g.setFader(static_cast<long>(k), s.level);
            }
            std::vector<float> l(kVector), r(kVector), status(kVector);
            float* signals[3] = {l.data(), r.data(), status.data()};
            for (int v = 0; v < 200; ++v)
            {
                engine.performVector(false, signals);
                for (const auto* o : {&l, &r, &status})
                    rendered[skipping].insert(rendered[skipping].end(), o->begin(), o->end());
                for (const ShrutiString& s : g.strings)
                    rendered[skipping].push_back(static_cast<float>(s.player.position.load()));
            }
        }
        StringPlayer::allowSkipping(true);
        ASSERT_EQ(rendered[0].size(), rendered[1].size());
        // A vector: the two mix outlets, the status outlet, the five positions.
        const size_t mix = 2 * kVector, each = 3 * kVector + 5;
        for (size_t at = 0; at < rendered[0].size(); at += each)
        {
            const float* r = rendered[0].data() + at;
            const float* s = rendered[1].data() + at;
            ASSERT_TRUE(testsupport::sameMix(r, s, mix)) << "vector " << at / each;
            ASSERT_EQ(std::memcmp(r + mix, s + mix, (each - mix) * sizeof(float)), 0)
                << "vector " << at / each;
        }
    }
}
