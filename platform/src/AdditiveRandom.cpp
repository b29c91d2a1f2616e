#include "platform/AdditiveRandom.h"

namespace platform
{

AdditiveRandom::AdditiveRandom(unsigned seed_)
{
    seed(seed_);
}

void AdditiveRandom::seed(unsigned seed_)
{
    if (seed_ == 0)
        seed_ = 1;
    // word = 16807 x word mod (2^31 - 1), by Schrage's rule so that nothing overflows.
    int32_t word = static_cast<int32_t>(seed_);
    words_[0].store(static_cast<uint32_t>(word), std::memory_order_relaxed);
    for (int i = 1; i < kWords; ++i)
    {
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        words_[i].store(static_cast<uint32_t>(word), std::memory_order_relaxed);
    }
    draws_.store(0, std::memory_order_relaxed);
    for (int i = 0; i < 10 * kWords; ++i)
        next();
}

long AdditiveRandom::next()
{
    const uint64_t n = draws_.fetch_add(1, std::memory_order_relaxed);
    const uint32_t behind = words_[n % kWords].load(std::memory_order_relaxed);
    const uint32_t sum =
        words_[(n + kSeparation) % kWords].fetch_add(behind, std::memory_order_relaxed) + behind;
    return static_cast<long>(sum >> 1);
}

} // namespace platform
