#include "testsupport/Threads.h"

#include <atomic>
#include <thread>

#include "host/runtime.h"

namespace testsupport
{

Rendered renderWhileSending(const std::vector<std::function<void()>>& senders,
                            const std::function<bool()>& render, long least)
{
    std::atomic<std::size_t> sending{senders.size()};
    std::vector<std::thread> threads;
    for (const std::function<void()>& send : senders)
        threads.emplace_back(
            [&sending, &send]
            {
                send();
                --sending;
            });
    Rendered r{0, 0};
    while (sending > 0 || r.vectors < least)
    {
        ++r.vectors;
        if (!render())
            ++r.broken;
    }
    for (std::thread& t : threads)
        t.join();
    return r;
}

Rendered playWhileSending(const std::vector<std::function<void()>>& senders,
                          const std::function<bool()>& check, long least)
{
    std::atomic<long> vectors{0}, broken{0};
    {
        host::SchedulerThread scheduler;
        host::AudioThread audio(
            [&]
            {
                if (!check())
                    ++broken;
                ++vectors;
            });
        std::vector<std::thread> threads;
        for (const std::function<void()>& send : senders)
            threads.emplace_back(send);
        for (std::thread& t : threads)
            t.join();
        audio.wait_for(least);
    }
    return Rendered{vectors, broken};
}

} // namespace testsupport
