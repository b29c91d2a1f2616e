// Sounds swapped and settings changed on message threads while another thread
// renders: every vector is whole, never silence, a mix of two pans or freed samples.
// Run under AddressSanitizer with the suite, and under ThreadSanitizer by make
// test-tsan.
#include <gtest/gtest.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>
#include <testsupport/Threads.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime.h"
#include "tampura/TSP.h"
#include "tampura/VDI.h"
#include "toolkit/PanTable.h"

namespace
{

const int kN = 64;
const float kSounds[2] = {0.5f, 0.25f}; // the constant values of the two sounds
const float kWeight = 0.5f;             // the strings' level, the general level 1
const float kChannelGain = 0.292893f;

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

// Whether the four outlets carry, in four-output layout, the mix of `strings` strings.
bool isAWholeMix(float** out, int strings)
{
    for (int choice = 0; choice < 1 << (2 * strings); ++choice)
    {
        bool all = true;
        for (int i = 0; i < kN && all; ++i)
        {
            float mix = stringPart(choice, i);
            for (int k = 1; k < strings; ++k)
                mix = stringPart(choice >> (2 * k), i) + mix;
            for (int j = 0; j < 4; ++j)
                all = all && out[j][i] == mix * kChannelGain;
        }
        if (all)
            return true;
    }
    return false;
}

TEST(TampuraThreads, SwapsOnMessageThreadsLeaveEveryVectorWhole)
{
    host::set_console_echo({});
    testsupport::TempFolder folder;
    const std::string sounds[2] = {folder.file("a.wav"), folder.file("b.wav")};
    for (int s = 0; s < 2; ++s)
        ASSERT_TRUE(testsupport::writeWave(sounds[s], 1000, 1, testsupport::steady(kSounds[s])));

    // Two strings plucked every 20 ms, each sounding 1000 frames: once both have been
    // plucked, each always sounds, whole or faded by its next pluck.
    VDI engine;
    engine.startSignals(44100.0f, kN);
    const int kStrings = 2;
    for (int k = 0; k < kStrings; ++k)
    {
        engine.selectFile(k, sounds[0].c_str());
        engine.setNoteLength(k, 10);
        engine.setFader(k, kWeight);
        engine.setOn(k, true);
    }
    std::vector<float> outs[4];
    float* signals[4];
    for (int j = 0; j < 4; ++j)
    {
        outs[j].resize(kN);
        signals[j] = outs[j].data();
    }
    for (int v = 0; v < 20; ++v)
        engine.performVector(false, signals);

    std::vector<std::function<void()>> senders;
    for (int k = 0; k < kStrings; ++k)
        senders.push_back(
            [&, k]
            {
                for (int i = 1; i <= 2000; ++i)
                    engine.selectFile(k, sounds[i % 2].c_str());
            });
    // Settings that leave the sound as it is, on a thread of their own.
    senders.push_back(
        [&]
        {
            for (int i = 1; i <= 2000; ++i)
            {
                engine.setQuality(1 + i % 2);
                engine.setNoteLength(i % 2, 10);
                engine.setSpeed(100);
                engine.setFuzzy(0.0f);
                engine.setGeneralFader(1.0f);
            }
        });
    const testsupport::Rendered r =
        testsupport::renderWhileSending(senders,
                                        [&]
                                        {
                                            engine.performVector(false, signals);
                                            return isAWholeMix(signals, kStrings);
                                        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

// A vd~ driven through the host, as a patch drives it.
class Vd
{
public:
    Vd()
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("vd~");
        for (int j = 0; j < 4; ++j)
            host::probe_outlet(x, j);
    }
    ~Vd()
    {
        host::dsp_stop();
        host::free_object(x);
    }

    // The vectors of the four outlets, as the last tick left them.
    std::vector<const float*> outlets() const
    {
        std::vector<const float*> v;
        for (int j = 0; j < 4; ++j)
            v.push_back(host::outlet_vector(x, j));
        return v;
    }

    // Every sample of the last tick within [-1, 1]: no stale or freed samples read.
    bool withinUnit() const
    {
        for (const float* out : outlets())
            for (int i = 0; i < kN; ++i)
                if (!(out[i] >= -1.0f && out[i] <= 1.0f))
                    return false;
        return true;
    }

    t_object* x;
};

// One string's part of sample i, whole or fading, on a route's gain.
bool routed(const float* out, bool faded, float gain)
{
    for (int i = 0; i < kN; ++i)
        if (out[i] != stringPart(faded ? 2 : 0, i) * gain)
            return false;
    return true;
}

// Whether the outlets hold one string through one pan of range 4, or through the
// channel gains 0.292893 and 0.5, each outlet whole.
bool isOneRoute(const std::vector<const float*>& out)
{
    for (bool faded : {false, true})
    {
        bool four = true;
        for (int j = 0; j < 4 && four; ++j)
            four = routed(out[j], faded, kChannelGain) || routed(out[j], faded, 0.5f);
        if (four)
            return true;
        for (long position = 0; position <= 4; ++position)
        {
            float mono[2], matrix[4];
            applyStereoPan(4, position, mono, matrix);
            if (routed(out[0], faded, mono[0]) && routed(out[1], faded, mono[1]) &&
                routed(out[2], faded, 0.0f) && routed(out[3], faded, 0.0f))
                return true;
        }
    }
    return false;
}

// "opt", "cg" and "sp" each on a message thread of its own, while the host's audio
// thread renders and its scheduler sends the meter: each vector takes each setting
// whole, once.
TEST(TampuraThreads, OutputSettingsArriveWholeAtAVector)
{
    testsupport::TempFolder folder;
    const std::string sound = folder.file("long.wav");
    ASSERT_TRUE(testsupport::writeWave(sound, 3000, 1, testsupport::steady(kSounds[0])));
    Vd vd;
    host::send(vd.x, "sffs", {host::long_atom(0), host::sym_atom(sound.c_str())});
    host::send(vd.x, "oofs", {host::long_atom(0), host::long_atom(1)});
    host::send(vd.x, "nlfs", {host::long_atom(0), host::long_atom(50)});
    host::dsp_start(44100, kN);
    host::dsp_tick(); // the first pluck: from now on the string always sounds

    const long kMessages = 10000;
    const testsupport::Rendered r = testsupport::playWhileSending(
        {[&]
         {
             for (long i = 0; i < kMessages; ++i)
                 host::send(vd.x, "opt", {host::long_atom(i % 3 == 2 ? 2 : 0)});
         },
         [&]
         {
             for (long i = 0; i < kMessages; ++i)
                 host::send(vd.x, "cg",
                            {host::long_atom(i % 4), host::float_atom(i % 8 < 4 ? 0.5 : 0.292893)});
         },
         [&]
         {
             for (long i = 0; i < kMessages; ++i)
                 host::send(vd.x, "sp", {host::long_atom(4), host::long_atom(i % 5)});
         }},
        [&] { return isOneRoute(vd.outlets()); });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

// Two message threads selecting the shipped sounds on one vd~ and a third setting
// its levels, tuning and quality, while the host's audio thread renders the strings.
TEST(TampuraThreads, ThreeMessageThreadsOnOneObject)
{
    Vd vd;
    for (long k = 0; k < 5; ++k)
    {
        host::send(vd.x, "oofs", {host::long_atom(k), host::long_atom(1)});
        host::send(vd.x, "nlfs", {host::long_atom(k), host::long_atom(20)});
    }
    host::dsp_start(44100, kN);

    auto sounds = [&vd](long k)
    {
        return [&vd, k]
        {
            for (int i = 0; i < 60; ++i)
                host::send(vd.x, "sffs",
                           {host::long_atom(k),
                            host::sym_atom(i % 2 ? "::tampura_low" : "::tampura_middle")});
        };
    };
    auto settings = [&vd]
    {
        for (int i = 0; i < 3000; ++i)
        {
            host::send(vd.x, "ffs", {host::long_atom(i % 5), host::float_atom(0.2)});
            host::send(vd.x, "ffa", {host::float_atom(i % 2 ? 1.0 : 0.5)});
            host::send(vd.x, "nsfs", {host::long_atom(i % 5), host::long_atom(i % 3)});
            host::send(vd.x, "q", {host::long_atom(i % 3)});
            host::send(vd.x, "tf", {host::float_atom(i % 2 ? 0.02 : 0.0)});
        }
    };
    const testsupport::Rendered r = testsupport::playWhileSending(
        {sounds(0), sounds(1), settings}, [&vd] { return vd.withinUnit(); });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

// Sounds swapped while the signals stop and start again and the object is muted and
// unmuted: samples let go meanwhile are freed at once, and nothing reads them before
// the strings take up their new sounds.
TEST(TampuraThreads, SwapsWhileTheSignalsRestartAndTheObjectIsMuted)
{
    testsupport::TempFolder folder;
    const std::string sounds[2] = {folder.file("a.wav"), folder.file("b.wav")};
    for (int s = 0; s < 2; ++s)
        ASSERT_TRUE(testsupport::writeWave(sounds[s], 1000, 1, testsupport::steady(kSounds[s])));
    Vd vd;
    for (long k = 0; k < 3; ++k)
    {
        host::send(vd.x, "oofs", {host::long_atom(k), host::long_atom(1)});
        host::send(vd.x, "nlfs", {host::long_atom(k), host::long_atom(10)});
    }
    host::dsp_start(44100, kN);

    auto sender = [&](long k)
    {
        return [&, k]
        {
            for (int i = 0; i < 3000; ++i)
                host::send(vd.x, "sffs",
                           {host::long_atom(k), host::sym_atom(sounds[i % 2].c_str())});
        };
    };
    long vector = 0;
    const testsupport::Rendered r =
        testsupport::renderWhileSending({sender(0), sender(1), sender(2)},
                                        [&]
                                        {
                                            ++vector;
                                            if (vector % 37 == 0)
                                            {
                                                host::dsp_stop();
                                                host::dsp_start(44100, kN);
                                            }
                                            if (vector % 11 == 0)
                                                host::set_disabled(vd.x, vector % 22 == 0);
                                            host::dsp_tick();
                                            return vd.withinUnit();
                                        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

// A storm of every kind of message on a message thread, paced by the vectors rendered
// so that it meets the audio alike in every build: sound swaps among the shipped
// sounds, pauses of 20 to 240 ms and timing unevenness of up to ten times their length
// among them. Every string is on at a level that sounds, so once the drone has sounded
// it sounds in every vector.
TEST(TampuraThreads, AStormNeverSilencesASoundingDrone)
{
    const char* const shipped[] = {"::tampura_low",      "::tampura_ma", "::tampura_middle",
                                   "::tampura_middle_2", "::tampura_ni", "::tampura_pa"};
    Vd vd;
    for (long k = 0; k < 5; ++k)
    {
        host::send(vd.x, "sffs", {host::long_atom(k), host::sym_atom(shipped[k])});
        host::send(vd.x, "nlfs", {host::long_atom(k), host::long_atom(40)});
        host::send(vd.x, "ffs", {host::long_atom(k), host::float_atom(0.7)});
        host::send(vd.x, "oofs", {host::long_atom(k), host::long_atom(1)});
    }
    host::dsp_start(44100, kN);
    host::dsp_tick(); // string 0's pluck: from now on the drone sounds

#if defined(__SANITIZE_THREAD__)
    // A vector costs many times more under the thread sanitizer: fewer messages still
    // meet every hand-over, which is what it looks at.
    const int kMessages = 300;
#else
    const int kMessages = 2500;
#endif
    std::atomic<long> rendered{0};
    auto storm = [&]
    {
        std::mt19937 rng(1234);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        auto real = [&](double lo, double hi)
        { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        using host::float_atom;
        using host::long_atom;
        for (int i = 0; i < kMessages; ++i)
        {
            // A message every 300 vectors or so, about as often as a live host's audio
            // meets a person's messages at a few hundred times real time.
            const long due = rendered.load() + pick(100, 500);
            while (rendered.load() < due)
                std::this_thread::yield();
            const long k = pick(0, 4);
            switch (pick(0, 13))
            {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                host::send(vd.x, "sffs", {long_atom(k), host::sym_atom(shipped[pick(0, 5)])});
                break;
            case 5:
                host::send(vd.x, "ffs", {long_atom(k), float_atom(real(0.3, 1.0))});
                break;
            case 6:
                host::send(vd.x, "ffa", {float_atom(real(0.5, 1.0))});
                break;
            case 7:
                host::send(vd.x, "nlfs", {long_atom(k), long_atom(pick(20, 120))});
                break;
            case 8:
                host::send(vd.x, "ts", {long_atom(pick(50, 200))});
                break;
            case 9:
            case 10:
                host::send(vd.x, "tf", {float_atom(real(0.0, 10.0))});
                break;
            case 11:
                host::send(vd.x, "nsfs", {long_atom(k), long_atom(pick(-12, 12))});
                break;
            case 12:
                host::send(vd.x, "q", {long_atom(pick(0, 2))});
                break;
            default:
                host::send(vd.x, "ds");
                break;
            }
        }
    };
    auto sounds = [&]
    {
        ++rendered;
        for (const float* out : vd.outlets())
            for (int i = 0; i < kN; ++i)
                if (out[i] != 0.0f)
                    return true;
        return false;
    };
    const testsupport::Rendered r = testsupport::playWhileSending({storm}, sounds);
    EXPECT_EQ(r.broken, 0) << "silent vectors of " << r.vectors;
}

} // namespace
