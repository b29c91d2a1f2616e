// A small record of settings that message threads change and the audio thread reads
// whole: a pan law's six gains, a mixer's faders and switches. Each change is
// published in one step and the audio thread takes up the latest at the start of its
// next vector, so a vector never mixes old and new values.
//
// Three copies: the audio thread's, the writers' and the one between them, swapped by
// an atomic exchange. The audio thread never waits and never copies; writers are
// serialised among themselves by a mutex (never taken on the audio thread).
#pragma once

#include <atomic>
#include <mutex>

template <typename T> class SharedRecord
{
public:
    explicit SharedRecord(const T& initial = T())
        : slots_{initial, initial, initial}, latest_(initial)
    {
    }
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;

    // Message side: edit (T&) changes the latest record, which is then published.
    template <typename Edit> void change(Edit edit)
    {
        std::lock_guard<std::mutex> lock(writing_);
        edit(latest_);
        slots_[back_] = latest_;
        back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kSlot;
    }

    // Message side: the record as last changed.
    T latest() const
    {
        std::lock_guard<std::mutex> lock(writing_);
        return latest_;
    }

    // Audio side, one thread only: the latest published record, valid until the
    // next take.
    const T& take()
    {
        if (middle_.load(std::memory_order_relaxed) & kFresh)
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kSlot;
        return slots_[front_];
    }

    // Audio side, for records that are events rather than settings: the record
    // published since the last take, or null when none was.
    const T* takeNew()
    {
        if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0)
            return nullptr;
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kSlot;
        return &slots_[front_];
    }

private:
    static constexpr unsigned kSlot = 3;
    static constexpr unsigned kFresh = 4;

    T slots_[3];
    unsigned front_ = 0; // the audio thread's
    unsigned back_ = 1;  // the writers'
    std::atomic<unsigned> middle_{2};
    T latest_;
    mutable std::mutex writing_;
};
