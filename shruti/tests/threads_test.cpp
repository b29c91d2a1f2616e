// Sounds swapped and settings changed on several message threads while another
// thread renders: every vector holds the old or the new sound, never silence or
// freed samples. Run under AddressSanitizer with the suite, and under
// ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>
#include <testsupport/Threads.h>

#include <functional>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "shruti/VDSI.h"

namespace
{

const int kN = 64;
const float kSounds[2] = {0.5f, 0.25f}; // the constant values of the two sounds
const float kWeight = 0.5f;             // each string's level, the general level 1

// The falling gains of a faded restart.
float fade(int i)
{
    return static_cast<float>((kN - 1 - i) * (1.0 / kN));
}

// A string's part of sample i: bit 0 of choice picks the sound, bit 1 whether it fades.
float stringPart(int choice, int i)
{
    const float v = kSounds[choice & 1];
    return ((choice & 2) ? v * fade(i) : v) * kWeight;
}

// Whether out is the mix of `strings` strings, each playing one of the two sounds
// whole or fading out, summed as the adapter sums them.
bool isAWholeMix(const float* out, int strings)
{
    for (int choice = 0; choice < 1 << (2 * strings); ++choice)
    {
        bool all = true;
        for (int i = 0; i < kN && all; ++i)
        {
            float mix = stringPart(choice, i);
            for (int k = 1; k < strings; ++k)
                mix = stringPart(choice >> (2 * k), i) + mix;
            all = out[i] == mix;
        }
        if (all)
            return true;
    }
    return false;
}

TEST(ShrutiThreads, SwapsOnThreeMessageThreadsLeaveEveryVectorWhole)
{
    host::set_console_echo({});
    testsupport::TempFolder folder;
    const std::string sounds[2] = {folder.file("a.spcmi"), folder.file("b.spcmi")};
    for (int s = 0; s < 2; ++s)
        ASSERT_TRUE(testsupport::writeSpcmi(sounds[s], testsupport::constant(300, kSounds[s])));

    VDSI engine;
    engine.startSignals(44100.0f, kN);
    const int kStrings = 3;
    std::vector<std::function<void()>> senders;
    for (int k = 0; k < kStrings; ++k)
    {
        engine.selectFile(k, sounds[0].c_str());
        engine.setOn(k, true);
        senders.push_back(
            [&, k]
            {
                for (int i = 1; i <= 2000; ++i)
                {
                    engine.selectFile(k, sounds[i % 2].c_str());
                    // Settings that leave these sounds as they are, sent meanwhile.
                    engine.setQuality(1 + i % 2);
                    engine.setFader(k, kWeight);
                    engine.setGeneralFader(1.0f);
                    engine.setStringCents(k, 0);
                }
            });
    }
    std::vector<float> left(kN), right(kN), status(kN);
    float* signals[3] = {left.data(), right.data(), status.data()};
    const testsupport::Rendered r = testsupport::renderWhileSending(
        senders,
        [&]
        {
            engine.performVector(false, signals);
            return status[0] == 1.0f && isAWholeMix(left.data(), kStrings) && right[0] == 0.0f;
        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

// Two message threads selecting the shipped sounds on one vds~ and a third setting
// its levels, tuning and quality, while the host's audio thread renders the strings.
TEST(ShrutiThreads, ThreeMessageThreadsOnOneObject)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("vds~");
    ASSERT_NE(x, nullptr);
    for (int j = 0; j < 4; ++j)
        host::probe_outlet(x, j);
    for (long k = 0; k < 5; ++k)
        host::send(x, "oofs", {host::long_atom(k), host::long_atom(1)});
    host::send(x, "sffs", {host::long_atom(0), host::sym_atom("::shruti_middle")});
    host::dsp_start(44100, kN);

    auto sounds = [x](long k)
    {
        return [x, k]
        {
            for (int i = 0; i < 100; ++i)
                host::send(x, "sffs",
                           {host::long_atom(k),
                            host::sym_atom(i % 2 ? "::shruti_low" : "::shruti_middle")});
        };
    };
    auto settings = [x]
    {
        for (int i = 0; i < 3000; ++i)
        {
            host::send(x, "ffs", {host::long_atom(i % 5), host::float_atom(0.2)});
            host::send(x, "ffa", {host::float_atom(i % 2 ? 1.0 : 0.5)});
            host::send(x, "ncfs", {host::long_atom(i % 5), host::long_atom(i % 30)});
            host::send(x, "q", {host::long_atom(i % 3)});
        }
    };
    // String 0 always holds one shipped sound or the other: every vector sounds.
    const testsupport::Rendered r =
        testsupport::playWhileSending({sounds(0), sounds(1), settings},
                                      [x]
                                      {
                                          const float* mix = host::outlet_vector(x, 0);
                                          bool sounding = false;
                                          for (int i = 0; i < kN; ++i)
                                              sounding = sounding || mix[i] != 0.0f;
                                          return sounding && host::outlet_vector(x, 2)[0] == 1.0f;
                                      });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
    host::dsp_stop();
    host::free_object(x);
}

// Sounds swapped, some too short to loop, while the signals stop and start again and
// the object is muted and unmuted: samples let go meanwhile are freed at once, and
// nothing reads them before the strings take up their new sounds.
TEST(ShrutiThreads, SwapsWhileTheSignalsRestartAndTheObjectIsMuted)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    testsupport::TempFolder folder;
    const std::string sounds[3] = {folder.file("a.spcmi"), folder.file("b.spcmi"),
                                   folder.file("short.spcmi")};
    ASSERT_TRUE(testsupport::writeSpcmi(sounds[0], testsupport::constant(300, kSounds[0])));
    ASSERT_TRUE(testsupport::writeSpcmi(sounds[1], testsupport::constant(5000, kSounds[1])));
    ASSERT_TRUE(testsupport::writeSpcmi(sounds[2], testsupport::constant(100, kSounds[1])));
    t_object* x = host::new_object("vds~");
    ASSERT_NE(x, nullptr);
    for (int j = 0; j < 4; ++j)
        host::probe_outlet(x, j);
    for (long k = 0; k < 4; ++k)
        host::send(x, "oofs", {host::long_atom(k), host::long_atom(1)});
    host::dsp_start(44100, kN);

    auto sender = [&](long k)
    {
        return [&, k]
        {
            for (int i = 0; i < 3000; ++i)
                host::send(x, "sffs",
                           {host::long_atom(k), host::sym_atom(sounds[(i + k) % 3].c_str())});
        };
    };
    long vector = 0;
    const testsupport::Rendered r =
        testsupport::renderWhileSending({sender(0), sender(1), sender(2), sender(3)},
                                        [&]
                                        {
                                            ++vector;
                                            if (vector % 37 == 0)
                                            {
                                                host::dsp_stop();
                                                host::dsp_start(44100, kN);
                                            }
                                            if (vector % 11 == 0)
                                                host::set_disabled(x, vector % 22 == 0);
                                            host::dsp_tick();
                                            const float* mix = host::outlet_vector(x, 0);
                                            for (int i = 0; i < kN; ++i)
                                                if (!(mix[i] >= -1.0f && mix[i] <= 1.0f))
                                                    return false;
                                            return true;
                                        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
    host::dsp_stop();
    host::free_object(x);
}

} // namespace
