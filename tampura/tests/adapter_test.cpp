#include <gtest/gtest.h>
#include <testsupport/Buffers.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "host/runtime.h"
#include "tampura/TSP.h"
#include "tampura/VDI.h"

using testsupport::makeBuffer;

namespace
{

const int kN = 64;

struct Adapter : testing::Test
{
    void SetUp() override
    {
        host::set_console_echo({});
        v.setSampleRate(44100.0f);
        v.setVectorSize(kN);
    }

    // Gives string k a sound and sets it sounding from frame 0, away from any pluck.
    void play(int k, BufferAudio* b, float level = 0.5f)
    {
        buffers.emplace_back(b);
        TampuraString& s = g.strings[k];
        s.player.buffer = b;
        s.player.setRegionEnd(b->frames);
        s.player.setRegionStart(0);
        g.setOn(k, true);
        g.setFader(k, level);
        s.player.state = 1;
        s.player.position = 0.0;
        g.sequencer->position = 1000;
    }
    void give(int k, BufferAudio* b)
    {
        buffers.emplace_back(b);
        g.strings[k].player.buffer = b;
        g.strings[k].player.setRegionEnd(b->frames);
    }
    void run()
    {
        v.prepare();
        for (auto& o : out)
            o.assign(kN, 9.0f);
        float* signals[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        ++v.blockCounter;
        v.process(signals);
    }
    static std::vector<float> filled(float value) { return std::vector<float>(kN, value); }

    std::vector<std::unique_ptr<BufferAudio>> buffers;
    VDI v;
    TampuraGenerator& g = *v.generator;
    std::vector<float> out[4];
};

BufferAudio* constant(float value, int channels = 1, float right = 0.0f)
{
    return makeBuffer(44100, channels, [=](int c, int) { return c == 0 ? value : right; })
        .release();
}

BufferAudio* ramp(float scale, float offset)
{
    return makeBuffer(44100, 1, [=](int, int f) { return offset + scale * static_cast<float>(f); })
        .release();
}

} // namespace

TEST_F(Adapter, EachOutputModeRoutesTheMix)
{
    struct Case
    {
        int mode;
        bool stereoSoundOnAnOffString;
        float expected[4];
    } cases[] = {
        {0, false, {0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f}},
        {4, false, {0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f}},
        {7, false, {0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f, 0.25f * 0.292893f}},
        {2, false, {0.25f * 0.707107f, 0.25f * 0.707107f, 0.0f, 0.0f}},
        // A stereo sound anywhere makes the pair stereo: the mono string goes to both
        // sides and through the identity matrix.
        {2, true, {0.25f, 0.25f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        Adapter::SetUp();
        play(0, constant(0.5f));
        if (c.stereoSoundOnAnOffString)
            give(3, constant(0.9f, 2, 0.1f));
        v.outputMode = static_cast<int16_t>(c.mode);
        run();
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(out[j], filled(c.expected[j])) << "mode " << c.mode << " outlet " << j;
    }
}

// Levels bounded to 1000 still multiply along a chain of objects: every outlet holds a
// finite value in each layout, and one that is finite keeps its bits.
TEST_F(Adapter, OutletsStayFiniteWhateverTheSoundsAndLevels)
{
    struct Case
    {
        const char* what;
        int mode;
        float first, second; // constant sounds of strings 0 and 1 (0: none)
        float expected[4];
    } cases[] = {
        {"finite", 0, 1e20f, 0.0f, {1e20f * 1e6f * 1000.0f, 0, 0, 0}},
        {"beyond the largest float, four outlets", 0, 3e38f, 0.0f, {FLT_MAX, 0, 0, 0}},
        {"beyond it, a stereo pair", 2, -3e38f, 0.0f, {-FLT_MAX, -FLT_MAX, 0, 0}},
        {"no value at all", 2, 3e38f, -3e38f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Adapter::SetUp();
        play(0, constant(c.first), 1000.0f);
        if (c.second != 0.0f)
            play(1, constant(c.second), 1000.0f);
        g.setGeneralFader(1000.0f);
        v.setChannelGain(0, 1000.0f);
        v.setChannelGain(1, 0.0f);
        v.setChannelGain(2, 0.0f);
        v.setChannelGain(3, 0.0f);
        v.outputMode = static_cast<int16_t>(c.mode);
        v.setStereoPan(10, 0);
        run();
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(out[j], filled(c.expected[j])) << c.what << ", outlet " << j;
    }
}

TEST_F(Adapter, StereoSoundsGoThroughTheMatrix)
{
    play(0, constant(0.5f, 2, 0.25f));
    v.outputMode = 2;
    v.setStereoPan(10, 5); // (0.916148, 0.400839, 0.0, 0.916148)
    run();
    const float l = 0.5f * 0.5f, r = 0.25f * 0.5f;
    const float m0 = 0.916148f, m1 = 0.400839f, m2 = 0.0f, m3 = 0.916148f;
    EXPECT_EQ(out[0], filled(m0 * l + m2 * r));
    EXPECT_EQ(out[1], filled(m3 * r + m1 * l));
    EXPECT_EQ(out[2], filled(0.0f));

    // A stereo sound marked mono plays its first channel on both sides.
    g.strings[0].player.monoOnly = true;
    g.strings[0].player.position = 0.0;
    v.setStereoPan(10, 0);
    run();
    EXPECT_EQ(out[0], filled(l));
    EXPECT_EQ(out[1], filled(l));
}

TEST_F(Adapter, LaterStringsAddTheirWeightedRenders)
{
    play(0, ramp(0.001f, 0.0f), 0.5f);
    play(2, ramp(-0.0005f, 0.3f), 0.25f);
    g.setGeneralFader(0.8f);
    run();
    for (int i = 0; i < kN; ++i)
    {
        const float x0 = 0.001f * static_cast<float>(i);
        const float x1 = 0.3f + -0.0005f * static_cast<float>(i);
        float mix = x0 * (0.5f * 0.8f);
        mix = x1 * (0.25f * 0.8f) + mix;
        for (int j = 0; j < 4; ++j)
            ASSERT_EQ(out[j][i], mix * 0.292893f) << "frame " << i << " outlet " << j;
    }

    // A string that is off, stopped or without sound adds nothing.
    g.strings[0].player.position = 0.0;
    g.strings[2].player.position = 0.0;
    g.strings[2].player.state = 0;
    g.setOn(0, false);
    play(4, constant(0.5f), 0.5f);
    g.strings[4].player.buffer = nullptr;
    run();
    EXPECT_EQ(out[0], filled(0.0f));
}

TEST_F(Adapter, BypassSilencesAndHoldsTheCycle)
{
    play(0, constant(0.5f));
    v.setBypass(true);
    EXPECT_FALSE(v.isActive());
    run();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(out[j], filled(0.0f));
    EXPECT_EQ(g.sequencer->position, 1000);
    EXPECT_TRUE(v.setBypass(false));
    run();
    EXPECT_EQ(g.sequencer->position, 1000 + kN);
    EXPECT_EQ(out[0], filled(0.25f * 0.292893f));
}

TEST_F(Adapter, RestartFadesTheSecondVectorAndStartsOver)
{
    play(0, ramp(1.0f / 8192.0f, 0.0f));
    g.strings[0].player.position = 100.0;
    v.blockCounter = 99;
    run(); // block 100
    v.restartCycle();
    run(); // 101: goes on
    EXPECT_EQ(g.sequencer->position, 1000 + 2 * kN);
    EXPECT_EQ(out[0][0], (164.0f / 8192.0f) * 0.5f * 0.292893f);
    run(); // 102: the cycle restarts and string 0 is plucked while sounding
    EXPECT_EQ(g.sequencer->position, kN);
    EXPECT_EQ(v.restartAt, -1);
    const float* ramp = g.strings[0].player.fadeRamp;
    for (int i = 0; i < kN; ++i)
    {
        const float x = static_cast<float>(228 + i) / 8192.0f;
        ASSERT_EQ(out[0][i], (x * ramp[i]) * 0.5f * 0.292893f) << i;
    }
    EXPECT_EQ(out[0][kN - 1], 0.0f);
    run(); // the new pluck from frame 0
    EXPECT_EQ(out[0][1], (1.0f / 8192.0f) * 0.5f * 0.292893f);

    // The block counter wraps; the restart still comes two vectors on, and once.
    v.blockCounter = 0xFFFFFFFFu;
    v.restartCycle();
    EXPECT_EQ(v.restartAt, 1);
    run();
    EXPECT_NE(g.sequencer->position, kN);
    run();
    EXPECT_EQ(g.sequencer->position, kN);
}

TEST_F(Adapter, ActiveOnlyWithASoundingLoadedStringThatIsOn)
{
    EXPECT_FALSE(v.isActive());
    play(1, constant(0.5f));
    EXPECT_TRUE(v.isActive());
    g.strings[1].player.state = 0;
    EXPECT_FALSE(v.isActive());
    g.strings[1].player.state = 1;
    g.setOn(1, false);
    EXPECT_FALSE(v.isActive());
    g.setOn(1, true);
    g.strings[1].player.buffer = nullptr;
    EXPECT_FALSE(v.isActive());
    g.strings[1].player.buffer = buffers.back().get();
    v.setBypass(true);
    EXPECT_FALSE(v.isActive());
}

TEST_F(Adapter, VectorSizeAndRateRestartTheCycle)
{
    g.setOn(0, true);
    g.sequencer->position = 5000;
    v.setVectorSize(128);
    EXPECT_EQ(g.sequencer->position, 0);
    EXPECT_EQ(g.sequencer->vectorSize, 128);
    EXPECT_EQ(g.vectorSize, 128);
    EXPECT_NE(v.tempBuffers[0], nullptr);
    g.sequencer->position = 5000;
    v.setSampleRate(48000.9f);
    EXPECT_EQ(g.sequencer->sampleRate, 48000);
    EXPECT_EQ(g.sequencer->position, 0);
    EXPECT_EQ(g.sequencer->cycleLength, 48000);
}

namespace
{

// One vd~ set up by a case, rendered vector after vector.
struct Drone
{
    VDI v;
    std::vector<std::unique_ptr<BufferAudio>> sounds;
    std::vector<float> out[4];

    std::vector<float> vector()
    {
        for (auto& o : out)
            o.assign(kN, 9.0f);
        float* signals[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        ++v.blockCounter;
        v.process(signals);
        std::vector<float> all;
        for (auto& o : out)
            all.insert(all.end(), o.begin(), o.end());
        for (const TampuraString& s : v.generator->strings)
            all.push_back(static_cast<float>(s.player.position.load()));
        return all;
    }
};

// The four outlets of a vector as one mix (testsupport::sameMix), the positions
// after it bit for bit.
bool sameVector(const std::vector<float>& rendered, const std::vector<float>& skipped)
{
    const size_t mix = 4 * kN;
    return rendered.size() == skipped.size() &&
           testsupport::sameMix(rendered.data(), skipped.data(), mix) &&
           std::memcmp(rendered.data() + mix, skipped.data() + mix,
                       (rendered.size() - mix) * sizeof(float)) == 0;
}

} // namespace

// A string at level 0 skips its kernel only where the mix comes out bit for bit as
// rendering it would, or as silence where it would hold only zeros: beside a mix of
// -0.0, or over a sound that holds infinities or NaN, it is rendered.
TEST(SilentStrings, MixBitForBitAsRendered)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct String
    {
        float level;
        float rate; // 44100 plays at the unity increment
        int channels;
        std::function<float(int, int)> sample;
    };
    auto wave = [](int c, int f) { return static_cast<float>(std::sin(0.01 * f + c)) * 0.5f; };
    auto negativeZero = [](int, int) { return -0.0f; };
    auto withAt = [&](float odd)
    { return [=](int c, int f) { return f == 300 ? odd : wave(c, f); }; };
    struct Case
    {
        const char* what;
        int mode;
        float general;
        std::vector<String> strings;
    } cases[] = {
        {"two strings at 0 beside two sounding",
         2,
         1.0f,
         {{0.5f, 40000.0f, 1, wave},
          {0.0f, 47000.0f, 1, wave},
          {0.7f, 44100.0f, 1, wave},
          {0.0f, 30000.0f, 1, wave}}},
        {"stereo and mono sounds, four outlets",
         0,
         1.0f,
         {{0.0f, 40000.0f, 2, wave}, {0.5f, 47000.0f, 1, wave}, {0.0f, 44100.0f, 2, wave}}},
        {"stereo pair",
         2,
         1.0f,
         {{0.0f, 40000.0f, 2, wave}, {0.5f, 47000.0f, 1, wave}, {-0.0f, 44100.0f, 1, wave}}},
        {"the only sounding string mixes -0.0",
         2,
         1.0f,
         {{0.0f, 40000.0f, 1, wave}, {0.5f, 44100.0f, 1, negativeZero}}},
        {"the general level at 0: nothing else to mix",
         2,
         0.0f,
         {{0.5f, 40000.0f, 1, wave}, {0.7f, 47000.0f, 2, wave}}},
        {"a level-0 sound with an infinity",
         2,
         1.0f,
         {{0.5f, 40000.0f, 1, wave}, {0.0f, 47000.0f, 1, withAt(inf)}}},
        {"a level-0 sound with a NaN",
         0,
         1.0f,
         {{0.0f, 44100.0f, 1, withAt(nan)}, {0.5f, 47000.0f, 1, wave}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> rendered[2];
        for (int skipping = 0; skipping <= 1; ++skipping)
        {
            host::set_console_echo({});
            StringPlayer::allowSkipping(skipping == 1);
            Drone d;
            d.v.setSampleRate(44100.0f);
            d.v.setVectorSize(kN);
            d.v.outputMode = static_cast<int16_t>(c.mode);
            TampuraGenerator& g = *d.v.generator;
            g.setGeneralFader(c.general);
            for (size_t k = 0; k < c.strings.size(); ++k)
            {
                const String& s = c.strings[k];
                d.sounds.push_back(makeBuffer(2000, s.channels, s.sample, s.rate));
                TampuraString& string = g.strings[k];
                string.player.buffer = d.sounds.back().get();
                string.player.setRegionEnd(2000);
                string.player.setRegionStart(0);
                string.player.loop = k % 2 == 0;
                string.player.loopCount = 3;
                g.setOn(static_cast<long>(k), true);
                g.setFader(static_cast<long>(k), s.level);
                // Plucks every 20 ms: restarts while playing, and after a stop.
                g.setNoteLength(static_cast<long>(k), 20);
            }
            d.v.prepare();
            for (int v = 0; v < 200; ++v)
                rendered[skipping].push_back(d.vector());
        }
        StringPlayer::allowSkipping(true);
        for (int v = 0; v < 200; ++v)
            ASSERT_TRUE(sameVector(rendered[0][v], rendered[1][v])) << "vector " << v;
    }
}
