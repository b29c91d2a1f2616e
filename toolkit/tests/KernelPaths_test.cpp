// Every vectorised kernel path writes the bits of the frame-by-frame reference:
// the same samples, positions, loop counts and states, vector after vector, across
// the region's end and its repeats.
#include "toolkit/KernelPath.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"
#include "gtest/gtest.h"

namespace
{

struct Case
{
    int quality;
    int channels;
    double increment;
    short vector;
    bool loop;
    int regionFrames;
};

const int kRegionStart = 40;
const int kSoundFrames = 400;
const float kRate = 44100.0f;

// Noise inside the region, so that a frame read out of place shows; a loud
// constant outside it, so that a path reading past the region cannot match the
// reference by chance.
std::unique_ptr<BufferAudio> makeSound(int channels, int regionFrames)
{
    auto b = std::make_unique<BufferAudio>("noise", nullptr);
    b->sampleRate = kRate;
    b->setSize(channels, kSoundFrames);
    b->allocate();
    uint32_t seed = 12345;
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < kSoundFrames; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const bool inside = k >= kRegionStart && k < kRegionStart + regionFrames;
            b->data[c * b->capacity + k] = inside ? float(int32_t(seed)) * 0x1p-31f : 1000.0f;
        }
    b->loaded = true;
    return b;
}

void start(StringPlayer& p, BufferAudio* b, const Case& c)
{
    p.buffer = b;
    p.prepare(c.vector, kRate);
    p.setRegionEnd(kRegionStart + c.regionFrames);
    p.setRegionStart(kRegionStart);
    p.quality = static_cast<int16_t>(c.quality);
    p.ratio = c.increment;
    p.loop = c.loop;
    p.loopCount = 4;
    p.trigger(kRegionStart);
    // Near the end, with a fraction, so that the first vectors already cross it.
    p.position = kRegionStart + c.regionFrames - 9.5;
}

int firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
            return static_cast<int>(k);
    return -1;
}

class KernelPaths : public testing::TestWithParam<Case>
{
};

TEST_P(KernelPaths, WriteTheReferenceBits)
{
    const Case c = GetParam();
    int compared = 0;
    for (KernelPath path : {KernelPath::SSE2, KernelPath::AVX2})
    {
        if (!kernelPathAvailable(path))
            continue;
        ++compared;
        auto sound = makeSound(c.channels, c.regionFrames);
        StringPlayer reference, batched;
        start(reference, sound.get(), c);
        start(batched, sound.get(), c);
        std::vector<float> refL(c.vector), refR(c.vector), outL(c.vector), outR(c.vector);
        for (int done = 0; done < 2500; done += c.vector)
        {
            ASSERT_TRUE(setKernelPath(KernelPath::Reference));
            const short want = reference.render(true, refL.data(), refR.data(), c.vector);
            ASSERT_TRUE(setKernelPath(path));
            const short got = batched.render(true, outL.data(), outR.data(), c.vector);
            const std::string where =
                std::string(kernelPathName(path)) + " at sample " + std::to_string(done);
            ASSERT_EQ(got, want) << where;
            ASSERT_EQ(firstDifference(outL, refL), -1) << where;
            if (want == 2)
            {
                ASSERT_EQ(firstDifference(outR, refR), -1) << where;
            }
            ASSERT_EQ(std::memcmp(&batched.position, &reference.position, sizeof(double)), 0)
                << where << ": " << double(batched.position) << " " << double(reference.position);
            ASSERT_EQ(batched.loopCount, reference.loopCount) << where;
            ASSERT_EQ(batched.state, reference.state) << where;
            // A stopped player starts again, at a fraction, to cross the end once more.
            if (reference.state == 0)
                for (StringPlayer* p : {&reference, &batched})
                {
                    p->trigger(kRegionStart);
                    p->position = kRegionStart + 0.5;
                }
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "this processor has no vectorised path";
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int quality = 0; quality <= 2; ++quality)
        for (int channels = 1; channels <= 2; ++channels)
            for (double increment : {0.5, 0.75, 1.0, 1.5, 2.03})
            {
                for (short vector : {1, 7, 64, 512})
                    for (bool loop : {false, true})
                        cases.push_back({quality, channels, increment, vector, loop, 301});
                // Regions shorter than the kernel's reach, or a little longer.
                for (int frames : {3, 6, 11})
                    cases.push_back({quality, channels, increment, 64, true, frames});
            }
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    std::string increment = std::to_string(c.increment).substr(0, 4);
    increment[1] = 'p';
    return "q" + std::to_string(c.quality) + (c.channels == 1 ? "_mono" : "_stereo") + "_inc" +
           increment + "_n" + std::to_string(c.vector) + (c.loop ? "_loop" : "_once") + "_region" +
           std::to_string(c.regionFrames);
}

INSTANTIATE_TEST_SUITE_P(Table, KernelPaths, testing::ValuesIn(allCases()), caseName);

// The batched paths write runs of positions that step by the same amount at once;
// over a long sound the positions cross many binades, where that amount changes, and
// an increment half a unit past a representable step rounds one way or the other
// with the position's last bit.
TEST(KernelPaths, KeepThePositionsOfTheRecurrenceOverLongRegions)
{
    const int frames = 20000;
    auto sound = std::make_unique<BufferAudio>("noise", nullptr);
    sound->sampleRate = 1.0f; // played at 1 Hz: the increment is the ratio
    sound->setSize(2, frames);
    sound->allocate();
    uint32_t seed = 99;
    for (int k = 0; k < 2 * frames; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        sound->data[k] = float(int32_t(seed)) * 0x1p-31f;
    }
    sound->loaded = true;
    // A sound played from its first frame passes through the shortest binades first.
    for (double start : {1.25, 0.0})
        for (double increment :
             {0.5 + 0x1p-53, 0.75 + 0x1p-52 + 0x1p-54, 1.0 / 3.0, 2.9 + 0x1p-50, 0x1p-60})
            for (int quality = 0; quality <= 2; ++quality)
                for (KernelPath path : {KernelPath::SSE2, KernelPath::AVX2})
                {
                    if (!kernelPathAvailable(path))
                        continue;
                    SCOPED_TRACE(std::string(kernelPathName(path)) + " q" +
                                 std::to_string(quality) + " increment " +
                                 std::to_string(increment) + " from " + std::to_string(start));
                    StringPlayer reference, batched;
                    for (StringPlayer* p : {&reference, &batched})
                    {
                        p->buffer = sound.get();
                        p->prepare(64, 1.0f);
                        p->setRegionEnd(frames);
                        p->setRegionStart(0);
                        p->quality = static_cast<int16_t>(quality);
                        p->ratio = increment;
                        p->loop = true;
                        p->loopCount = 3;
                        p->trigger(0);
                        p->position = start;
                    }
                    std::vector<float> refL(512), refR(512), outL(512), outR(512);
                    for (int v = 0; v < 200; ++v)
                    {
                        const short n = v % 2 ? 64 : 512;
                        ASSERT_TRUE(setKernelPath(KernelPath::Reference));
                        reference.render(true, refL.data(), refR.data(), n);
                        ASSERT_TRUE(setKernelPath(path));
                        batched.render(true, outL.data(), outR.data(), n);
                        ASSERT_EQ(firstDifference(outL, refL), -1) << "vector " << v;
                        ASSERT_EQ(firstDifference(outR, refR), -1) << "vector " << v;
                        ASSERT_EQ(
                            std::memcmp(&batched.position, &reference.position, sizeof(double)), 0)
                            << "vector " << v;
                    }
                }
}

// Windows of frames, one per output sample, whose interpolated value at the
// sample's fraction is 0 up to the rounding of the window's last frame: what is
// written is the rounding error of the kernel's own arithmetic, so an operation
// done in another order or precision shows in the float written.
std::unique_ptr<BufferAudio> cancellingSound(int points, double t, int channels, int windows)
{
    auto b = std::make_unique<BufferAudio>("cancelling", nullptr);
    b->sampleRate = kRate;
    b->setSize(channels, points * windows + 8);
    b->allocate();
    std::vector<double> w(points, 1.0); // the Lagrange basis at t
    for (int j = 0; j < points; ++j)
        for (int m = 0; m < points; ++m)
            if (m != j)
                w[j] *= (t - m) / (j - m);
    uint32_t seed = 99;
    for (int c = 0; c < channels; ++c)
        for (int window = 0; window < windows; ++window)
        {
            float* y = b->data + c * b->capacity + points * window;
            double sum = 0.0;
            for (int j = 0; j + 1 < points; ++j)
            {
                seed = seed * 1664525u + 1013904223u;
                y[j] = float(int32_t(seed)) * 0x1p-31f;
                sum += w[j] * y[j];
            }
            y[points - 1] = float(-sum / w[points - 1]);
        }
    b->loaded = true;
    return b;
}

TEST(KernelPaths, KeepEveryRoundingOfTheReferenceWhereValuesCancel)
{
    for (int quality = 0; quality <= 2; ++quality)
        for (int channels = 1; channels <= 2; ++channels)
            for (double fraction : {0.125, 0.5, 0.8125})
            {
                // Each sample reads a window of its own, at the same fraction.
                const int points = 2 * quality + 2;
                auto sound = cancellingSound(points, quality + fraction, channels, 130);
                std::vector<float> want[2], got[2];
                for (KernelPath path : {KernelPath::Reference, KernelPath::SSE2, KernelPath::AVX2})
                {
                    if (!setKernelPath(path))
                        continue;
                    StringPlayer p;
                    p.buffer = sound.get();
                    p.prepare(64, kRate);
                    p.setRegionEnd(sound->frames);
                    p.setRegionStart(0);
                    p.quality = static_cast<int16_t>(quality);
                    p.ratio = points;
                    p.trigger(0);
                    p.position = fraction;
                    std::vector<float>* out = path == KernelPath::Reference ? want : got;
                    out[0].assign(128, 0.0f);
                    out[1].assign(128, 0.0f);
                    for (int v = 0; v < 2; ++v)
                        ASSERT_EQ(
                            p.render(true, out[0].data() + 64 * v, out[1].data() + 64 * v, 64),
                            channels);
                    if (path == KernelPath::Reference)
                        continue;
                    for (int c = 0; c < channels; ++c)
                        EXPECT_EQ(firstDifference(got[c], want[c]), -1)
                            << kernelPathName(path) << " quality " << quality << " fraction "
                            << fraction << " channel " << c;
                }
            }
}

} // namespace
