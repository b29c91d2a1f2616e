// The host playing live (host_plays_live) while a PlayingLive lives, as Pd outside its
// batch mode does, and the wait for what the loaders then hand its scheduler.
#pragma once

#include <chrono>
#include <thread>

#include "host/runtime.h"

namespace testsupport
{

struct PlayingLive
{
    PlayingLive() { host::set_plays_live(true); }
    ~PlayingLive() { host::set_plays_live(false); }
    PlayingLive(const PlayingLive&) = delete;
    PlayingLive& operator=(const PlayingLive&) = delete;
};

// Returns once a call waits for the host's scheduler (a load done wakes its object),
// or after seconds; whether one does.
inline bool waitForScheduled(double seconds = 5.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (host::scheduled_count() == 0)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace testsupport
