#include "tampura/RetiredSounds.h"

#include <algorithm>

#include "toolkit/SharedSounds.h"

RetiredSounds::~RetiredSounds()
{
    for (auto& w : waiting_)
        SharedSounds::giveBack(w.first);
}

void RetiredSounds::retire(BufferAudio* buffer)
{
    collect();
    if (buffer == nullptr)
        return;
    // Read after the new sounds were handed over: an even count means that the next
    // vector starts after them and takes them up before it renders.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint64_t now = vectors_;
    if (now % 2 == 0)
        SharedSounds::giveBack(buffer);
    else
        waiting_.emplace_back(buffer, now);
}

void RetiredSounds::collect()
{
    const uint64_t now = vectors_;
    auto ended = std::partition(waiting_.begin(), waiting_.end(),
                                [now](const std::pair<BufferAudio*, uint64_t>& w)
                                { return w.second == now; });
    for (auto it = ended; it != waiting_.end(); ++it)
        SharedSounds::giveBack(it->first);
    waiting_.erase(ended, waiting_.end());
}
