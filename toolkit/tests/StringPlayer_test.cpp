#include "toolkit/StringPlayer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "toolkit/BufferAudio.h"
#include "gtest/gtest.h"
#include <testsupport/Buffers.h>

namespace
{

const float kUntouched = 123.0f;
using FrameValue = std::function<float(int channel, int frame)>;

std::unique_ptr<BufferAudio> makeSound(int frames, int channels, float rate, FrameValue f)
{
    return testsupport::makeBuffer(frames, channels, f, rate);
}

// Frame k holds k + 1 on channel 0 and -(k + 1) on channel 1: no frame reads as silence.
float countUp(int channel, int k)
{
    return channel == 0 ? k + 1.0f : -(k + 1.0f);
}

// Sound rates that give the increments the tests need against 44100 Hz out.
const float kUnity = 44100.0f;
const float kThreeQuarters = 33075.0f;
const float kHalf = 22050.0f;

void start(StringPlayer& p, BufferAudio* b, int quality = 1)
{
    p.buffer = b;
    p.prepare(64, 44100.0f);
    p.setRegionEnd(b->frames);
    p.setRegionStart(0);
    p.quality = quality;
    p.trigger(0);
}

// The Lagrange polynomial through (k, y[k]) at t, written from its definition.
double lagrange(const std::vector<double>& y, double t)
{
    double sum = 0.0;
    for (size_t j = 0; j < y.size(); ++j)
    {
        double term = y[j];
        for (size_t m = 0; m < y.size(); ++m)
            if (m != j)
                term *= (t - double(m)) / (double(j) - double(m));
        sum += term;
    }
    return sum;
}

// ---- kernels ----

TEST(StringPlayerKernels, ConstantSoundStaysConstantThroughTheLoop)
{
    for (int channels = 1; channels <= 2; ++channels)
        for (int quality = 0; quality <= 2; ++quality)
        {
            auto b = makeSound(16, channels, kThreeQuarters, [](int, int) { return 0.5f; });
            StringPlayer p;
            start(p, b.get(), quality);
            p.loop = true;
            p.loopCount = 100;
            std::vector<float> l(64), r(64);
            ASSERT_EQ(p.render(true, l.data(), r.data(), 64), channels);
            for (int k = 0; k < 64; ++k)
            {
                EXPECT_EQ(l[k], 0.5f) << "quality " << quality << " sample " << k;
                if (channels == 2)
                {
                    EXPECT_EQ(r[k], 0.5f) << "quality " << quality << " sample " << k;
                }
            }
        }
}

// Quality q plays the sound q frames ahead of the position.
TEST(StringPlayerKernels, RampAtTenAndAQuarter)
{
    for (int quality = 0; quality <= 2; ++quality)
    {
        auto b = makeSound(64, 1, kThreeQuarters, [](int, int k) { return float(k); });
        StringPlayer p;
        start(p, b.get(), quality);
        p.position = 10.25;
        float out[3];
        ASSERT_EQ(p.render(false, out, nullptr, 3), 1);
        EXPECT_FLOAT_EQ(out[0], 10.25f + quality);
        EXPECT_FLOAT_EQ(out[1], 11.0f + quality);
        EXPECT_FLOAT_EQ(out[2], 11.75f + quality);
        EXPECT_DOUBLE_EQ(p.position, 12.5);
    }
}

// Each kernel is exact on polynomials up to its order: a wrong constant shows.
TEST(StringPlayerKernels, ReproduceTheirPolynomials)
{
    const std::function<double(double)> shapes[3] = {
        [](double x) { return 3.0 * x - 7.0; },
        [](double x) { return x * x * x - 4.0 * x * x; },
        [](double x) { return x * x * x * x * x - 9.0 * x * x * x; },
    };
    for (int quality = 0; quality <= 2; ++quality)
    {
        const auto& f = shapes[quality];
        auto b = makeSound(24, 1, kThreeQuarters, [&](int, int k) { return float(f(k)); });
        for (double x : {2.3, 5.71, 9.5, 13.125})
        {
            StringPlayer p;
            start(p, b.get(), quality);
            p.position = x;
            float out;
            ASSERT_EQ(p.render(false, &out, nullptr, 1), 1);
            const double want = f(x + quality);
            EXPECT_NEAR(out, want, 4e-7 * std::fabs(want) + 1e-6)
                << "quality " << quality << " at " << x;
        }
    }
}

// Bit-exact outputs worked out from the kernels' formulas: each row's last bit
// changes if its arithmetic does (precision, a constant, an order of operations).
TEST(StringPlayerKernels, KeepTheirArithmeticToTheLastBit)
{
    struct Row
    {
        int quality;
        int i;           // the frame the position lies in
        float frames[6]; // frames i .. i + 5; the rest of the sound is 0
        double position;
        float out;
        const char* shows;
    } rows[] = {
        {0, 0, {0x1.24692ep-2f, -0x1.cf6e08p-1f}, 0.400390625, -0x1.878c18p-3f, "single precision"},
        {0,
         1974,
         {0x1.7b750ap-3f, -0x1.7a7272p-1f},
         1974.915944811731,
         -0x1.52a376p-1f,
         "x and i each made float"},
        {1,
         0,
         {-0x1.b85f56p-2f, -0x1.25e02ap-2f, 0x1.981166p-2f, 0x1.25488cp-1f},
         0.5,
         0x1.b8c4acp-5f,
         "no fused multiply-add"},
        {1,
         0,
         {0x1.657ec2p-1f, -0x1.f0944ap-2f, 0x1.e7dfaap-1f, -0x1.a01aa4p-3f},
         0.5,
         0x1.dbb266p-3f,
         "c1 = ((p1 - p0) - c3) - c2"},
        {2,
         0,
         {0x1.f7c0e2p-1f, 0x1.32277p-1f, -0x1.d2e9b8p-1f, 0x1.b2fb3ep-1f, -0x1.b35458p-1f,
          0x1.7830f6p-1f},
         0.5,
         0x1.0ddf2ep-7f,
         "0.41666666666666663, not the nearest double of 5/12"},
        {2,
         0,
         {-0x1.8ae234p-3f, -0x1.a53b6cp-1f, 0x1.471842p-5f, -0x1.664baep-1f, -0x1.768c6p-1f,
          -0x1.574a8cp-2f},
         0.142578125,
         0x1.c9679ep-17f,
         "A summed from left to right"},
    };
    for (const Row& row : rows)
    {
        auto b = makeSound(row.i + 8, 1, kThreeQuarters,
                           [&](int, int k)
                           { return k >= row.i && k < row.i + 6 ? row.frames[k - row.i] : 0.0f; });
        StringPlayer p;
        start(p, b.get(), row.quality);
        p.position = row.position;
        float out;
        ASSERT_EQ(p.render(false, &out, nullptr, 1), 1);
        EXPECT_EQ(out, row.out) << row.shows;
    }
}

// Past the region's last frame the kernels read on from the region's first.
TEST(StringPlayerKernels, CircularNeighboursAtTheRegionEnd)
{
    auto b = makeSound(16, 1, kHalf, [](int, int k) { return float(std::sin(k * 1.3) + 0.1 * k); });
    const int rs = 3, re = 11;
    auto frame = [&](int j) { return double(b->data[j < re ? j : rs + (j - re)]); };
    for (int quality = 0; quality <= 2; ++quality)
        for (int back = 1; back <= 6; ++back)
        {
            const int i = re - back;
            StringPlayer p;
            start(p, b.get(), quality);
            p.setRegionEnd(re);
            p.setRegionStart(rs);
            p.position = i + 0.4;
            float out;
            ASSERT_EQ(p.render(false, &out, nullptr, 1), 1);
            std::vector<double> y;
            for (int k = 0; k < 2 * quality + 2; ++k)
                y.push_back(frame(i + k));
            EXPECT_NEAR(out, lagrange(y, quality + 0.4), 2e-6)
                << "quality " << quality << " frame " << i;
        }
}

// The right output depends on channel 1 only, by the same indices as the left.
TEST(StringPlayerKernels, StereoChannelsAreIndependent)
{
    auto f = [](int k) { return float(std::cos(k * 0.7)); };
    auto g = [](int k) { return float(0.3 * k - 2.0); };
    for (float rate : {kThreeQuarters, kUnity})
        for (int quality = 0; quality <= 2; ++quality)
        {
            auto stereo = makeSound(40, 2, rate, [&](int c, int k) { return c ? g(k) : f(k); });
            auto left = makeSound(40, 1, rate, [&](int, int k) { return f(k); });
            auto right = makeSound(40, 1, rate, [&](int, int k) { return g(k); });
            StringPlayer ps, pl, pr;
            for (StringPlayer* p : {&ps, &pl, &pr})
            {
                start(*p, p == &ps ? stereo.get() : p == &pl ? left.get() : right.get(), quality);
                p->position = 30.3;
                p->loop = true;
                p->loopCount = 5;
            }
            std::vector<float> sl(48), sr(48), ml(48), mr(48);
            ASSERT_EQ(ps.render(true, sl.data(), sr.data(), 48), 2);
            ASSERT_EQ(pl.render(true, ml.data(), nullptr, 48), 1);
            ASSERT_EQ(pr.render(true, mr.data(), nullptr, 48), 1);
            EXPECT_EQ(sl, ml) << "quality " << quality << " rate " << rate;
            EXPECT_EQ(sr, mr) << "quality " << quality << " rate " << rate;
        }
}

// ---- block copy and the end of the region ----

struct CopyCase
{
    double position;
    short n;
    bool loop;
    int loopCount;
    std::vector<int> frames; // frame read by each sample, -1 for silence
    double positionAfter;
    int stateAfter;
    int loopCountAfter;
};

std::vector<int> run(int from, int to)
{
    std::vector<int> v;
    for (int k = from; k <= to; ++k)
        v.push_back(k);
    return v;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> silent(int n)
{
    return std::vector<int>(n, -1);
}

class StringPlayerBlockCopy : public testing::TestWithParam<CopyCase>
{
};

TEST_P(StringPlayerBlockCopy, CopiesWrapsOrStops)
{
    const CopyCase c = GetParam();
    auto b = makeSound(1000, 1, kUnity, countUp);
    StringPlayer p;
    start(p, b.get());
    p.position = c.position;
    p.loop = c.loop;
    p.loopCount = c.loopCount;
    std::vector<float> out(c.n + 1, kUntouched);
    ASSERT_EQ(p.render(false, out.data(), nullptr, c.n), 1);
    for (short k = 0; k < c.n; ++k)
        EXPECT_EQ(out[k], c.frames[k] < 0 ? 0.0f : c.frames[k] + 1.0f) << "sample " << k;
    EXPECT_EQ(out[c.n], kUntouched);
    EXPECT_EQ(p.position, c.positionAfter);
    EXPECT_EQ(p.state, c.stateAfter);
    EXPECT_EQ(p.loopCount, c.loopCountAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StringPlayerBlockCopy,
    testing::Values(CopyCase{990, 64, false, 0, run(990, 999) + silent(54), 0.0, 0, 0},
                    CopyCase{990, 64, true, 3, run(990, 999) + run(0, 53), 54.0, 1, 2},
                    CopyCase{990, 64, true, 1, run(990, 999) + silent(54), 0.0, 0, 0},
                    CopyCase{936, 64, false, 0, run(936, 999), 0.0, 0, 0},
                    CopyCase{936, 64, true, 3, run(936, 999), 0.0, 1, 2},
                    CopyCase{936, 64, true, 1, run(936, 999), 0.0, 0, 0},
                    CopyCase{100.5, 10, false, 0, run(100, 109), 110.0, 1, 0},
                    CopyCase{5.75, 0, false, 0, {}, 5.0, 1, 0}));

// Both paths play the region loopCount times in all; they leave different counts.
TEST(StringPlayer, LoopCountIsThePassesInAll)
{
    for (float rate : {kUnity, kHalf})
    {
        auto b = makeSound(100, 1, rate, countUp);
        StringPlayer p;
        start(p, b.get(), 0);
        p.loop = true;
        p.loopCount = 3;
        int sounding = 0;
        std::vector<float> out(64);
        for (int v = 0; v < 20; ++v)
        {
            if (p.render(false, out.data(), nullptr, 64) == 0)
                break;
            for (float s : out)
                sounding += s != 0.0f;
        }
        EXPECT_EQ(p.state, 0);
        // The frame path writes 0 for the sample whose advance reaches the end.
        EXPECT_EQ(sounding, rate == kUnity ? 300 : 599);
        EXPECT_EQ(p.loopCount, rate == kUnity ? 0 : 1);
    }
}

TEST(StringPlayer, FramePathStopsBeforeTheLastFraction)
{
    auto b = makeSound(8, 1, kHalf, countUp);
    StringPlayer p;
    start(p, b.get(), 0);
    p.position = 6.0;
    std::vector<float> out(8, kUntouched);
    ASSERT_EQ(p.render(false, out.data(), nullptr, 8), 1);
    EXPECT_EQ(out, (std::vector<float>{7.0f, 7.5f, 8.0f, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.position, 0.0);
    EXPECT_EQ(p.render(false, out.data(), nullptr, 8), 0);
}

// ---- layouts and refusals ----

TEST(StringPlayer, ChoosesTheLayoutByChannelsAndRequest)
{
    struct Row
    {
        int channels;
        bool stereoWanted;
        short result;
    };
    for (Row row : {Row{1, true, 1}, Row{2, false, 1}, Row{2, true, 2}, Row{3, true, 2}})
    {
        auto b = makeSound(50, row.channels, kUnity, [](int c, int k) { return c * 100.0f + k; });
        StringPlayer p;
        start(p, b.get());
        std::vector<float> l(8, kUntouched), r(8, kUntouched);
        ASSERT_EQ(p.render(row.stereoWanted, l.data(), r.data(), 8), row.result);
        for (int k = 0; k < 8; ++k)
        {
            EXPECT_EQ(l[k], float(k));
            EXPECT_EQ(r[k], row.result == 2 ? 100.0f + k : kUntouched);
        }
    }
}

TEST(StringPlayer, RendersNothingWithoutSomethingToPlay)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::function<void(StringPlayer&, BufferAudio&)> cases[] = {
        [](StringPlayer& p, BufferAudio&) { p.buffer = nullptr; },
        [](StringPlayer&, BufferAudio& b) { b.loaded = false; },
        [](StringPlayer& p, BufferAudio&) { p.state = 0; },
        [](StringPlayer& p, BufferAudio&)
        {
            p.setRegionStart(40);
            p.setRegionEnd(40);
        },
        [](StringPlayer& p, BufferAudio&) { p.outputRate = 0.0f; },
        [=](StringPlayer&, BufferAudio& b) { b.sampleRate = inf; },
        [](StringPlayer&, BufferAudio& b) { b.sampleRate = -44100.0f; },
        [](StringPlayer& p, BufferAudio&) { p.ratio = std::nan(""); },
        [](StringPlayer&, BufferAudio& b) { b.channels = 0; },
    };
    int row = 0;
    for (const auto& spoil : cases)
    {
        auto b = makeSound(50, 2, kUnity, countUp);
        StringPlayer p;
        start(p, b.get());
        p.position = 10.0;
        spoil(p, *b);
        const int state = p.state;
        std::vector<float> l(8, kUntouched), r(8, kUntouched);
        EXPECT_EQ(p.render(true, l.data(), r.data(), 8), 0) << "row " << row;
        EXPECT_EQ(l, std::vector<float>(8, kUntouched)) << "row " << row;
        EXPECT_EQ(r, std::vector<float>(8, kUntouched)) << "row " << row;
        EXPECT_EQ(p.state, state) << "row " << row;
        ++row;
    }
}

TEST(StringPlayer, FollowsASoundShortenedUnderIt)
{
    auto b = makeSound(1000, 1, kUnity, countUp);
    StringPlayer p;
    start(p, b.get());
    p.position = 800.25;
    b->frames = 600;
    b->sampleCount = 600;
    std::vector<float> out(4);
    ASSERT_EQ(p.render(false, out.data(), nullptr, 4), 1);
    EXPECT_EQ(p.regionEnd, 600);
    EXPECT_EQ(out, (std::vector<float>{201, 202, 203, 204}));
    EXPECT_EQ(p.position, 204.0);
}

// Nothing outside the region is read, whatever its length against the kernel's
// reach, the vector or the increment: frames outside it hold 100.
TEST(StringPlayer, ShortLoopingRegionsReadOnlyTheirFrames)
{
    for (int channels = 1; channels <= 2; ++channels)
        for (double ratio : {1.0, 0.75, 7.3, 1000.0})
            for (int quality = 0; quality <= 2; ++quality)
                for (int length = 1; length <= 6; ++length)
                {
                    auto b = makeSound(12, channels, kUnity,
                                       [&](int, int k)
                                       { return k >= 2 && k < 2 + length ? 0.25f : 100.0f; });
                    StringPlayer p;
                    start(p, b.get(), quality);
                    p.setRegionEnd(2 + length);
                    p.setRegionStart(2);
                    p.ratio = ratio;
                    p.loop = true;
                    p.loopCount = 1 << 30;
                    std::vector<float> l(64), r(64);
                    ASSERT_EQ(p.render(true, l.data(), r.data(), 64), channels);
                    for (int k = 0; k < 64; ++k)
                    {
                        ASSERT_EQ(l[k], 0.25f) << "ratio " << ratio << " quality " << quality
                                               << " length " << length << " sample " << k;
                        if (channels == 2)
                        {
                            ASSERT_EQ(r[k], 0.25f);
                        }
                    }
                    EXPECT_GE(p.position, 2.0);
                    EXPECT_LT(p.position, 2.0 + length);
                }
}

TEST(StringPlayer, UnityCopyWrapsARegionShorterThanTheVector)
{
    auto b = makeSound(10, 1, kUnity, countUp);
    StringPlayer p;
    start(p, b.get());
    p.setRegionEnd(3);
    p.loop = true;
    p.loopCount = 100;
    std::vector<float> out(64);
    ASSERT_EQ(p.render(false, out.data(), nullptr, 64), 1);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(out[k], float(k % 3 + 1)) << k;
    EXPECT_EQ(p.position, 1.0);
    EXPECT_EQ(p.loopCount, 79);
}

TEST(StringPlayer, BringsAStrayPositionBackIntoTheRegion)
{
    struct Row
    {
        double position;
        float first;
    };
    for (Row row : {Row{1234.0, 235.0f}, Row{-3.5, 11.0f}, Row{5.0, 11.0f},
                    Row{std::numeric_limits<double>::infinity(), 11.0f}})
    {
        auto b = makeSound(1000, 1, kUnity, countUp);
        StringPlayer p;
        start(p, b.get());
        p.setRegionStart(10);
        p.position = row.position;
        float out;
        ASSERT_EQ(p.render(false, &out, nullptr, 1), 1);
        EXPECT_EQ(out, row.first) << row.position;
    }
}

// ---- region, trigger and prepare ----

TEST(StringPlayer, RegionEndFollowsTheSoundAndWrapsThePosition)
{
    auto b = makeSound(1000, 1, kUnity, countUp);
    StringPlayer p;
    p.buffer = b.get();
    p.setRegionEnd(5000);
    EXPECT_EQ(p.regionEnd, 1000);
    EXPECT_EQ(p.loopEnd, 1000.0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(p.endNeighbours[k], 999 - k);

    struct Row
    {
        double position;
        long end;
        double after;
    };
    for (Row row : {Row{1000.0, 1000, 0.0}, Row{1500.7, 1000, 500.0}, Row{999.5, 1000, 999.5},
                    Row{42.5, -3, 0.0}, Row{42.5, 0, 0.0}})
    {
        p.position = row.position;
        p.setRegionEnd(row.end);
        EXPECT_EQ(p.position, row.after) << row.position << " " << row.end;
    }
}

TEST(StringPlayer, RegionStartIsNeverBeforeTheSound)
{
    StringPlayer p;
    p.position = 2.0;
    p.setRegionStart(7);
    EXPECT_EQ(p.position, 7.0);
    EXPECT_EQ(p.startNeighbours[3], 11);
    p.setRegionStart(-5);
    EXPECT_EQ(p.regionStart, 0);
    EXPECT_EQ(p.loopStart, 0.0);
    EXPECT_EQ(p.startNeighbours[0], 1);
    EXPECT_EQ(p.position, 7.0);
}

TEST(StringPlayer, TriggerJumpsOrDefers)
{
    struct Row
    {
        int state;
        bool allowed;
        bool pending;
        double position;
    };
    for (Row row : {Row{0, true, false, 40.0}, Row{1, true, true, 7.5}, Row{1, false, false, 40.0},
                    Row{0, false, false, 40.0}})
    {
        StringPlayer p;
        p.position = 7.5;
        p.state = row.state;
        p.retriggerAllowed = row.allowed;
        p.retriggerPending = !row.pending;
        p.trigger(40);
        EXPECT_EQ(p.retriggerPending, row.pending);
        EXPECT_EQ(p.position, row.position);
        EXPECT_EQ(p.state, 1);
        if (row.pending)
        {
            EXPECT_EQ(p.retriggerPosition, 40);
        }
    }
}

TEST(StringPlayer, PrepareBuildsTheRampAndASinglePrecisionIncrement)
{
    auto b = makeSound(10, 1, kHalf, countUp);
    StringPlayer p;
    p.prepare(4, 44100.0f);
    EXPECT_EQ(p.increment, 0.0);
    EXPECT_EQ(std::vector<float>(p.fadeRamp, p.fadeRamp + 4),
              (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));

    p.buffer = b.get();
    p.ratio = 1.1;
    p.prepare(5, 48000.0f);
    EXPECT_EQ(p.blockSize, 5);
    EXPECT_EQ(p.ratio, double(1.1f));
    EXPECT_EQ(p.increment, double(1.1f * 22050.0f / 48000.0f));
    EXPECT_EQ(std::vector<float>(p.fadeRamp, p.fadeRamp + 5),
              (std::vector<float>{float(4 * 0.2), float(3 * 0.2), float(2 * 0.2), 0.2f, 0.0f}));

    p.prepare(0, 48000.0f);
    EXPECT_EQ(p.fadeRamp, nullptr);
}

// ---- the step callers apply after render ----

TEST(StringPlayerRetrigger, FadesTheVectorMovesThePositionThenAppliesGain)
{
    auto b = makeSound(100, 2, kUnity, [](int c, int) { return c ? -1.0f : 1.0f; });
    StringPlayer p;
    start(p, b.get());
    p.prepare(4, 44100.0f);
    p.gain = 0.5f;
    p.trigger(60);
    ASSERT_TRUE(p.retriggerPending);
    float l[4], r[4];
    const short result = p.render(true, l, r, 4);
    ASSERT_EQ(result, 2);
    p.applyRetriggerAndGain(result, l, r, 4);
    EXPECT_EQ(std::vector<float>(l, l + 4), (std::vector<float>{0.375f, 0.25f, 0.125f, 0.0f}));
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{-0.375f, -0.25f, -0.125f, 0.0f}));
    EXPECT_FALSE(p.retriggerPending);
    EXPECT_EQ(p.position, 60.0);

    p.applyRetriggerAndGain(p.render(true, l, r, 4), l, r, 4);
    EXPECT_EQ(std::vector<float>(l, l + 4), std::vector<float>(4, 0.5f));
}

TEST(StringPlayerRetrigger, WaitsForARenderThatWroteSomething)
{
    auto b = makeSound(100, 1, kUnity, countUp);
    StringPlayer p;
    start(p, b.get());
    p.position = 30.0;
    p.trigger(60);
    p.state = 0;
    float out[4] = {9, 9, 9, 9};
    p.applyRetriggerAndGain(p.render(false, out, nullptr, 4), out, nullptr, 4);
    EXPECT_TRUE(p.retriggerPending);
    EXPECT_EQ(p.position, 30.0);
    EXPECT_EQ(out[0], 9.0f);
}

TEST(StringPlayerRetrigger, ARampShorterThanTheVectorSilencesTheRest)
{
    auto b = makeSound(100, 1, kUnity, [](int, int) { return 1.0f; });
    StringPlayer p;
    start(p, b.get());
    p.prepare(4, 44100.0f);
    p.trigger(0);
    std::vector<float> out(8);
    p.applyRetriggerAndGain(p.render(false, out.data(), nullptr, 8), out.data(), nullptr, 8);
    EXPECT_EQ(out, (std::vector<float>{0.75f, 0.5f, 0.25f, 0, 0, 0, 0, 0}));
}

// The vector in which the region ran out is faded and the position moves, but the
// player stays stopped until it is triggered again.
TEST(StringPlayerRetrigger, AtTheEndOfTheRegionLeavesThePlayerStopped)
{
    auto b = makeSound(100, 1, kUnity, countUp);
    StringPlayer p;
    start(p, b.get());
    p.prepare(8, 44100.0f);
    p.position = 96.0;
    p.trigger(10);
    std::vector<float> out(8);
    p.applyRetriggerAndGain(p.render(false, out.data(), nullptr, 8), out.data(), nullptr, 8);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.position, 10.0);
    EXPECT_FLOAT_EQ(out[0], 97.0f * 7 / 8);
    EXPECT_EQ(out[4], 0.0f);
}

// ---- skipping ----

// What skip must leave as render and applyRetriggerAndGain leave it.
struct PlayerState
{
    double position, increment;
    int32_t loopCount, state;
    bool retriggerPending;
    bool operator==(const PlayerState& o) const
    {
        return std::memcmp(&position, &o.position, sizeof position) == 0 &&
               std::memcmp(&increment, &o.increment, sizeof increment) == 0 &&
               loopCount == o.loopCount && state == o.state &&
               retriggerPending == o.retriggerPending;
    }
};

PlayerState stateOf(const StringPlayer& p)
{
    return {p.position, p.increment, p.loopCount, p.state, p.retriggerPending};
}

TEST(StringPlayerSkip, MovesEveryStateAsRenderingDoes)
{
    struct Case
    {
        const char* what;
        float rate; // against 44100 Hz out
        int quality, channels, frames, loopCount;
        bool loop;
        int regionStart, regionEnd; // the end 0 for the whole sound
        int retriggerAt;            // the vector whose start asks for a restart; -1 none
        double ratio = 0.0;         // set as the pitch ratio, at an output rate of 1 Hz
    } cases[] = {
        {"unity, loops three passes", kUnity, 1, 2, 150, 3, true, 0, 0, -1},
        {"unity, plays once", kUnity, 1, 1, 150, 0, false, 0, 0, -1},
        {"unity, a region inside the sound", kUnity, 1, 2, 300, 4, true, 40, 111, 2},
        {"linear, three quarters, loops", kThreeQuarters, 0, 1, 97, 5, true, 0, 0, -1},
        {"four-point, stops in a vector", 37000.0f, 1, 2, 200, 0, false, 0, 0, -1},
        {"six-point, an increment past the region", 44100.0f * 7.3f, 2, 2, 50, 30, true, 3, 9, -1},
        {"six-point, restarted while looping", kHalf, 2, 1, 120, 1 << 30, true, 0, 0, 3},
        {"restarted on the vector it stops in", 51000.0f, 1, 1, 130, 0, false, 0, 0, 2},
        // Sounds at 1 Hz played at 1 Hz: the increment is the ratio, bit for bit.
        // Half a unit in the last place of [1, 2) past 0.5: the sums there round to
        // even, one way and the other.
        {"an increment on a rounding tie", 1.0f, 1, 1, 400, 3, true, 0, 0, -1, 0.5 + 0x1p-53},
        {"an increment below the spacing of the positions", 1.0f, 1, 1, 50, 0, false, 0, 0, -1,
         0x1p-60},
        {"an increment of a few bits in a long loop", 1.0f, 0, 1, 5000, 9, true, 100, 4097, -1,
         0.375},
        {"an increment of many bits", 1.0f, 2, 2, 3000, 4, true, 0, 0, 5, 1.0 / 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto b = makeSound(c.frames, c.channels, c.rate, countUp);
        StringPlayer rendered, skipped;
        for (StringPlayer* p : {&rendered, &skipped})
        {
            start(*p, b.get(), c.quality);
            p->setRegionEnd(c.regionEnd > 0 ? c.regionEnd : c.frames);
            p->setRegionStart(c.regionStart);
            p->loop = c.loop;
            p->loopCount = c.loopCount;
            p->position = static_cast<double>(c.regionStart) + 0.25;
            if (c.ratio > 0.0)
            {
                p->prepare(64, 1.0f);
                p->ratio = c.ratio;
            }
        }
        std::vector<float> l(64), r(64);
        for (int v = 0; v < 40; ++v)
        {
            if (v == c.retriggerAt)
                for (StringPlayer* p : {&rendered, &skipped})
                    p->trigger(c.regionStart + 5);
            const short result = rendered.render(true, l.data(), r.data(), 64);
            rendered.applyRetriggerAndGain(result, l.data(), r.data(), 64);
            ASSERT_EQ(skipped.skip(true, 64), result) << "vector " << v;
            ASSERT_TRUE(stateOf(skipped) == stateOf(rendered))
                << "vector " << v << ": position " << skipped.position << " against "
                << rendered.position << ", state " << skipped.state << " against "
                << rendered.state;
        }
    }
}

TEST(StringPlayerSkip, OnlyAWeightOfZeroOverASoundThatCannotOverflowSkips)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float weight, sample, gain;
        bool measured, skips;
    } cases[] = {
        {"level 0", 0.0f, 0.5f, 1.0f, true, true},
        {"level -0", -0.0f, -0.5f, 2.0f, true, true},
        {"a level above 0", 1e-30f, 0.5f, 1.0f, true, false},
        {"a NaN level", nan, 0.5f, 1.0f, true, false},
        {"an infinite sample (0 x inf is NaN)", 0.0f, inf, 1.0f, true, false},
        {"a NaN sample", 0.0f, nan, 1.0f, true, false},
        {"a sample the kernels could take past the largest float", 0.0f, 1e36f, 1.0f, true, false},
        {"an infinite gain", 0.0f, 0.0f, inf, true, false},
        {"a NaN gain", 0.0f, 0.5f, nan, true, false},
        {"a gain that takes the sound past the largest float", 0.0f, 1e20f, 1e20f, true, false},
        {"samples never measured", 0.0f, 0.5f, 1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        auto b = makeSound(64, 2, kUnity,
                           [&](int ch, int k) { return ch == 1 && k == 40 ? c.sample : 0.25f; });
        if (!c.measured)
            b->peak = std::numeric_limits<float>::infinity();
        StringPlayer p;
        start(p, b.get());
        p.gain = c.gain;
        EXPECT_EQ(p.mixesOnlyZerosAt(c.weight), c.skips) << c.what;
    }
    auto b = makeSound(64, 1, kUnity, [](int, int) { return 0.5f; });
    StringPlayer p;
    start(p, b.get());
    StringPlayer::allowSkipping(false);
    EXPECT_FALSE(p.mixesOnlyZerosAt(0.0f)) << "skipping turned off";
    StringPlayer::allowSkipping(true);
    EXPECT_TRUE(p.mixesOnlyZerosAt(0.0f));
}

TEST(StringPlayerSkip, OnlyANegativeZeroUnsettlesAMix)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> settled = {0.0f, 1.0f, -1.0f, nan, -nan, 1e-45f, -1e-45f};
    EXPECT_TRUE(StringPlayer::settlesZeros(settled.data(), static_cast<long>(settled.size())));
    std::vector<float> unsettled = settled;
    unsettled.back() = -0.0f;
    EXPECT_FALSE(StringPlayer::settlesZeros(unsettled.data(), static_cast<long>(unsettled.size())));
}

} // namespace
