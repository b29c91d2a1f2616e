#include <atomic>
#include <chrono>
#include <thread>

#include "internal.h"

namespace host
{

// ---- scheduler thread ----

struct SchedulerThread::State
{
    std::atomic<bool> stopping{false};
    std::thread thread;
};

SchedulerThread::SchedulerThread() : state_(new State)
{
    State* s = state_;
    s->thread = std::thread(
        [s]
        {
            // A turn every fraction of a millisecond, as a live host's scheduler ticks.
            while (!s->stopping.load(std::memory_order_acquire))
                if (run_scheduler() == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
}

SchedulerThread::~SchedulerThread()
{
    state_->stopping.store(true, std::memory_order_release);
    state_->thread.join();
    delete state_;
    run_scheduler();
}

// ---- audio thread ----

struct AudioThread::State
{
    std::function<void()> after_vector;
    std::atomic<bool> stopping{false};
    std::atomic<long> vectors{0};
    std::thread thread;
};

AudioThread::AudioThread(std::function<void()> after_vector) : state_(new State)
{
    State* s = state_;
    s->after_vector = std::move(after_vector);
    s->thread = std::thread(
        [s]
        {
            while (!s->stopping.load(std::memory_order_acquire))
            {
                dsp_tick();
                if (s->after_vector)
                    s->after_vector();
                s->vectors.fetch_add(1, std::memory_order_release);
            }
        });
}

AudioThread::~AudioThread()
{
    state_->stopping.store(true, std::memory_order_release);
    state_->thread.join();
    delete state_;
}

long AudioThread::vectors() const
{
    return state_->vectors.load(std::memory_order_acquire);
}

void AudioThread::wait_for(long n) const
{
    while (vectors() < n)
        std::this_thread::yield();
}

} // namespace host
