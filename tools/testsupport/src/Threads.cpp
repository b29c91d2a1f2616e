#include "testsupport/Threads.h"

#include <atomic>
#include <thread>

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

} // namespace testsupport
