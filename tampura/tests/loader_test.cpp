// The drones' sound files read on the module's loader: a live host's message returns
// before the file is read and the string plays what it had until the new sound is
// taken up; a load overtaken, or whose object has gone, is dropped; a sound let go and
// chosen again soon is not read again.
#include <gtest/gtest.h>
#include <testsupport/HeldOpens.h>
#include <testsupport/LiveHost.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>
#include <testsupport/Threads.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime.h"

using testsupport::HeldOpens;

namespace
{

const long kN = 64;

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        for (const auto& [name, value] : {std::pair<const char*, float>{"a.wav", 0.5f},
                                          {"slow_b.wav", 0.25f},
                                          {"c.wav", 0.75f},
                                          {"slow_d.wav", 1.0f}})
            ASSERT_TRUE(
                testsupport::writeWave(dir.file(name), 4410, 1, testsupport::steady(value)));
    }
    void TearDown() override
    {
        if (!endsWithLoadsPending)
            HeldOpens::release();
        host::dsp_stop();
    }

    // A shruti box playing string 0 steadily: its left outlet carries the sound at
    // half its level.
    t_object* shruti(const std::string& sound)
    {
        t_object* x = host::new_object("vds~");
        for (int j = 0; j < 3; ++j)
            host::probe_outlet(x, j);
        send(x, "sffs", sound);
        host::send(x, "oofs", {host::long_atom(0), host::long_atom(1)});
        return x;
    }
    void send(t_object* x, const char* selector, const std::string& name, long k = 0)
    {
        host::send(x, selector, {host::long_atom(k), host::sym_atom(dir.file(name).c_str())});
    }
    // One vector after the scheduler's due calls, as a live host runs them.
    float vector(t_object* x)
    {
        host::run_scheduler();
        host::dsp_tick();
        return host::outlet_vector(x, 0)[kN / 2];
    }
    // Vectors until the left outlet carries value, for up to a second of real time;
    // how many were rendered, -1 when it never did.
    int vectorsUntil(t_object* x, float value)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (int v = 1; std::chrono::steady_clock::now() < end; ++v)
        {
            if (vector(x) == value)
                return v;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }

    testsupport::TempFolder dir;
    bool endsWithLoadsPending = false;
};

TEST_F(Loader, AMessageReturnsBeforeTheReadAndTheOldSoundPlaysUntilTheNewIsTakenUp)
{
    testsupport::PlayingLive live;
    t_object* x = shruti("a.wav");
    host::dsp_start(44100, kN);
    ASSERT_GT(vectorsUntil(x, 0.25f), 0);

    HeldOpens::hold("slow_");
    auto sent = std::async(std::launch::async, [&] { send(x, "sffs", "slow_b.wav"); });
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the message waited for the read";
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000)) << "the loader opens the file";
    for (int v = 0; v < 50; ++v)
        ASSERT_EQ(vector(x), 0.25f) << "vector " << v << ": the old sound plays on";

    HeldOpens::release();
    // Read, the sound is taken up at the next scheduler turn, faded in at the vector
    // after it.
    ASSERT_TRUE(testsupport::waitForScheduled());
    vector(x);
    EXPECT_EQ(vector(x), 0.125f);
    host::free_object(x);
}

// Three requests while the first is read: the last is what sounds; the others are
// dropped, and so are the loads of an object freed while they are read.
TEST_F(Loader, OvertakenLoadsAndLoadsOfAFreedObjectAreDropped)
{
    testsupport::PlayingLive live;
    t_object* x = shruti("a.wav");
    host::dsp_start(44100, kN);
    ASSERT_GT(vectorsUntil(x, 0.25f), 0);
    HeldOpens::hold("slow_");
    send(x, "sffs", "slow_b.wav");
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000));
    send(x, "sffs", "c.wav");
    send(x, "sffs", "a.wav");
    send(x, "sffs", "c.wav", 1);
    host::send(x, "oofs", {host::long_atom(1), host::long_atom(1)});
    HeldOpens::release();
    EXPECT_GT(vectorsUntil(x, 0.625f), 0) << "string 0 at a's level, string 1 at c's";
    for (int v = 0; v < 20; ++v)
        EXPECT_EQ(vector(x), 0.625f) << "nothing overtaken came later";

    t_object* y = shruti("a.wav");
    HeldOpens::hold("slow_"); // b, read and dropped, is a recent sound now: d is read
    send(y, "sffs", "slow_d.wav");
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000));
    send(y, "sffs", "c.wav");
    host::free_object(y);
    HeldOpens::release();
    for (int v = 0; v < 20; ++v)
        EXPECT_EQ(vector(x), 0.625f);
    host::free_object(x);
}

// Switching a string back and forth among three sounds reads each file once.
TEST_F(Loader, ASoundChosenAgainSoonIsNotReadAgain)
{
    t_object* x = shruti("a.wav");
    HeldOpens::watch(dir.path());
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"slow_b.wav", "c.wav", "a.wav"})
            send(x, "sffs", name);
    EXPECT_EQ(HeldOpens::seen(), 2) << "b and c once each; a was held all along";
    host::free_object(x);
}

// Sound swaps from a message thread while the audio and the scheduler run on threads
// of their own, the host playing live: whatever the loader is doing, the box sounds in
// every vector.
TEST(LoaderThreads, SwapsWhileTheBoxPlaysLiveNeverSilenceIt)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    testsupport::TempFolder dir;
    std::vector<std::string> sounds;
    for (int k = 0; k < 3; ++k)
    {
        sounds.push_back(dir.file("s" + std::to_string(k) + ".wav"));
        ASSERT_TRUE(
            testsupport::writeWave(sounds.back(), 20000, 1, testsupport::steady(0.2f + 0.2f * k)));
    }
    testsupport::PlayingLive live;
    t_object* x = host::new_object("vds~");
    for (int j = 0; j < 3; ++j)
        host::probe_outlet(x, j);
    host::send(x, "sffs", {host::long_atom(0), host::sym_atom(sounds[0].c_str())});
    host::send(x, "oofs", {host::long_atom(0), host::long_atom(1)});
    host::dsp_start(44100, kN);
    for (int v = 0; v < 1000 && host::outlet_vector(x, 0)[kN / 2] == 0.0f; ++v)
    {
        host::run_scheduler();
        host::dsp_tick();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_NE(host::outlet_vector(x, 0)[kN / 2], 0.0f);
    auto swaps = [&]
    {
        for (int i = 0; i < 300; ++i)
        {
            host::send(x, "sffs", {host::long_atom(i % 2), host::sym_atom(sounds[i % 3].c_str())});
            host::send(x, "oofs", {host::long_atom(1), host::long_atom(1)});
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    };
    const testsupport::Rendered r = testsupport::playWhileSending(
        {swaps}, [&] { return host::outlet_vector(x, 0)[kN / 2] != 0.0f; });
    EXPECT_EQ(r.broken, 0) << "silent vectors of " << r.vectors;
    host::dsp_stop();
    host::free_object(x);
}

// The process ends, and the module is unloaded, while a load is read and another waits
// for the loader: the module's unloading waits for the one and drops the other, which
// lets go of what it holds. Whatever went wrong shows as the process ends: a crash, a
// hang or, under the sanitizer, a leak.
TEST_F(Loader, AModuleUnloadedWithLoadsPendingEndsCleanly)
{
    endsWithLoadsPending = true;
    host::set_plays_live(true); // to the end
    t_object* x = shruti("a.wav");
    HeldOpens::hold("slow_");
    send(x, "sffs", "slow_b.wav");
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000));
    send(x, "sffs", "c.wav", 1);
    // Let go as the process ends, once the loader's unloading waits for the read.
    std::thread(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            HeldOpens::release();
        })
        .detach();
}

} // namespace
