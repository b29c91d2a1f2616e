#include <gtest/gtest.h>
#include <testsupport/Buffers.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "shruti/SustainLoop.h"
#include "toolkit/BufferAudio.h"

namespace
{

// A loaded sound whose channel c holds the ramp c x 1000 + frame.
std::unique_ptr<BufferAudio> rampSound(int channels, int frames, float sampleRate)
{
    return testsupport::makeBuffer(
        frames, channels, [](int c, int i) { return static_cast<float>(c * 1000 + i); },
        sampleRate);
}

struct LengthCase
{
    int frames;
    float sampleRate;
    int remaining;
};

TEST(SustainLoop, ShortensByAThirdAtMostThreeSeconds)
{
    const LengthCase cases[] = {
        {128, 44100.0f, 86},        // fade 42
        {176400, 44100.0f, 117600}, // 4 s: fade a third, 58,800
        {441000, 44100.0f, 308700}, // 10 s: fade three seconds, 132,300
        {300, 20.0f, 240},          // fade 60 frames = three seconds
    };
    for (const LengthCase& c : cases)
    {
        SCOPED_TRACE(c.frames);
        auto sound = rampSound(1, c.frames, c.sampleRate);
        ASSERT_TRUE(makeSustainLoop(sound.get()));
        EXPECT_EQ(sound->frames, c.remaining);
        EXPECT_EQ(sound->sampleCount, c.remaining);
        EXPECT_EQ(sound->capacity, c.frames);
        // The loop joins: after frame remaining - 1 comes the former frame remaining.
        EXPECT_EQ(sound->data[0], static_cast<float>(c.remaining));
    }
}

TEST(SustainLoop, RefusesSoundsShorterThan128Frames)
{
    auto sound = rampSound(1, 127, 44100.0f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(makeSustainLoop(sound.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ShrutiString.setStringFile has incorrect begin/end interval [0,126]. "
              "Min length=128");
    EXPECT_EQ(sound->frames, 127);
    EXPECT_EQ(sound->data[0], 0.0f);
}

TEST(SustainLoop, RefusesMissingOrUnloadedSounds)
{
    EXPECT_FALSE(makeSustainLoop(nullptr));
    auto sound = rampSound(1, 300, 44100.0f);
    sound->loaded = false;
    EXPECT_FALSE(makeSustainLoop(sound.get()));
    EXPECT_EQ(sound->frames, 300);
}

TEST(SustainLoop, FadesTheTailIntoTheHeadWithSineWeights)
{
    // 128 frames: fade 42 frames, the tail starts at frame 86.
    auto sound = rampSound(2, 128, 44100.0f);
    ASSERT_TRUE(makeSustainLoop(sound.get()));
    const float* left = sound->data;
    const float* right = sound->data + sound->capacity;
    // Half way in, the weight of the head is sin(pi / 4).
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(left[21], 21 * s + 107 * (1 - s), 1e-4);
    EXPECT_NEAR(right[21], 1021 * s + 1107 * (1 - s), 1e-4);
    EXPECT_EQ(left[0], 86.0f);
    EXPECT_EQ(right[0], 1086.0f);
    // The first fade weight of the head is sin(pi / 84).
    EXPECT_FLOAT_EQ(left[1],
                    static_cast<float>(1 * std::sin(M_PI / 84) + 87 * (1 - std::sin(M_PI / 84))));
    // Past the fade the sound is untouched.
    EXPECT_EQ(left[42], 42.0f);
    EXPECT_EQ(right[85], 1085.0f);
    EXPECT_EQ(sound->sampleCount, 172);
}

TEST(SustainLoop, LeavesChannelsAboveTheSecondAlone)
{
    auto sound = rampSound(3, 300, 44100.0f);
    ASSERT_TRUE(makeSustainLoop(sound.get()));
    EXPECT_EQ(sound->data[2 * sound->capacity], 2000.0f);
    EXPECT_EQ(sound->data[sound->capacity], 1200.0f);
    EXPECT_EQ(sound->sampleCount, 600);
}

TEST(SustainLoop, LoopsABufferOnlyOnce)
{
    auto sound = rampSound(1, 300, 44100.0f);
    ASSERT_TRUE(makeSustainLoop(sound.get()));
    const float head = sound->data[10];
    testing::internal::CaptureStderr();
    EXPECT_TRUE(makeSustainLoop(sound.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sound->frames, 200);
    EXPECT_EQ(sound->data[0], 200.0f);
    EXPECT_EQ(sound->data[10], head);
}

TEST(SustainLoop, AnOddSampleRateNeverFadesMoreThanAThird)
{
    for (float rate : {NAN, INFINITY, 0.0f, -1.0f})
    {
        SCOPED_TRACE(rate);
        auto sound = rampSound(1, 300, rate);
        ASSERT_TRUE(makeSustainLoop(sound.get()));
        EXPECT_EQ(sound->frames, std::isnan(rate) || rate > 0 ? 200 : 300);
    }
}

} // namespace
