// Messages reach an engine from the host's main and scheduler threads, and from any
// thread a runner picks: each is handled whole before the next begins. The lock is
// the message side's alone; the audio thread never takes it.
#pragma once

#include <mutex>

// An engine's target (its generator) held for one message: made by a forwarder,
// which calls through it, and let go at the end of that statement.
template <class T> class OneAtATime
{
public:
    OneAtATime(std::mutex& lock, T* target) : hold_(lock), target_(target) {}
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

    T* operator->() const { return target_; }

private:
    std::lock_guard<std::mutex> hold_;
    T* target_;
};
