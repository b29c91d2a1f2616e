#include "platform/random_seed.h"

#include <atomic>
#include <ctime>

namespace
{

std::atomic<bool> fixed{false};
std::atomic<unsigned> fixedSeed{0};

} // namespace

namespace platform
{

unsigned random_seed()
{
    if (fixed.load(std::memory_order_acquire))
        return fixedSeed.load(std::memory_order_relaxed);
    return static_cast<unsigned>(std::time(nullptr));
}

void set_random_seed(unsigned seed)
{
    fixedSeed.store(seed, std::memory_order_relaxed);
    fixed.store(true, std::memory_order_release);
}

} // namespace platform
