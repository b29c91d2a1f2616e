// hostrun --threads: the timed messages go out from message threads of their own and
// the scheduler runs on a thread of its own, while the main thread renders, as in a
// live host. The messages due at a vector are handed out just before it starts and
// arrive while it renders; the next vector starts once they have all arrived, so
// messages keep their order from one vector to the next, while those due at the same
// vector may come in any order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/runtime.h"

class MessageThreads
{
public:
    // due: the sample of each message, in order; deliver(i) sends message i.
    MessageThreads(int threads, std::vector<long long> due,
                   std::function<void(std::size_t)> deliver);
    // The messages handed out arrive; those not yet due are never sent.
    ~MessageThreads();
    MessageThreads(const MessageThreads&) = delete;
    MessageThreads& operator=(const MessageThreads&) = delete;

    // Before the vector that starts at sample: waits until every message handed out
    // has arrived, then hands out those due by it.
    void release(long long sample);

private:
    void send(std::size_t from);

    const std::vector<long long> due_;
    const std::function<void(std::size_t)> deliver_;
    const std::size_t stride_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t released_ = 0;  // messages [0, released_) may go
    std::size_t delivered_ = 0; // how many of them have
    bool stopping_ = false;
    host::SchedulerThread scheduler_;
    std::vector<std::thread> threads_;
};
