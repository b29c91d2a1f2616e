// A small record that one thread writes whole and another takes up at the start of
// its next vector, neither side waiting, locking or allocating: the writer fills a
// slot of its own and swaps it in; the reader swaps the newest one out when one has
// come. A record not yet taken is replaced by a newer one.
//
// One writer and one reader at a time: writers on several threads serialise among
// themselves, and a second reader (the dsp set-up, say) never runs while the first does.
#pragma once

#include <atomic>

template <typename T> class SharedRecord
{
public:
    SharedRecord() = default;
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;

    // Writer: value becomes the newest record.
    void publish(const T& value)
    {
        slots_[back_] = value;
        back_ = middle_.exchange(back_ | kFresh) & kSlot;
    }

    // Reader: the newest record into value, when one came since the last take.
    bool take(T& value)
    {
        if ((middle_.load() & kFresh) == 0)
            return false;
        front_ = middle_.exchange(front_) & kSlot;
        value = slots_[front_];
        return true;
    }

private:
    // The middle slot's number, and whether it holds a record not yet taken. Its
    // exchanges are sequentially consistent: a writer that then finds the reader
    // between vectors knows that the reader's next take sees its record.
    static const unsigned kSlot = 3;
    static const unsigned kFresh = 4;

    T slots_[3] = {};
    std::atomic<unsigned> middle_{1};
    unsigned back_ = 2;  // the writer's slot
    unsigned front_ = 0; // the reader's slot
};
