// The C library's default random() generator, without the lock it takes: an additive
// feedback generator of 31 words, r[i] = r[i-3] + r[i-31], each draw that sum halved.
// Seeded as srandom() seeds its generator, it draws exactly the numbers random() would.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/api.h"

namespace platform
{

class PLATFORM_API AdditiveRandom
{
public:
    explicit AdditiveRandom(unsigned seed = 1);
    AdditiveRandom(const AdditiveRandom&) = delete;
    AdditiveRandom& operator=(const AdditiveRandom&) = delete;

    // As srandom(seed): the words from the 16807 rule, then 310 draws thrown away.
    // Not while another thread draws.
    void seed(unsigned seed);

    // As random(): 0 to 2^31 - 1. Any number of threads may draw at once, none ever
    // waits: each draw takes its own place in the sequence, and a draw that overlaps
    // the one three places before it may add that one's old word (still uniform).
    long next();

private:
    static const int kWords = 31;
    static const int kSeparation = 3;

    std::atomic<uint32_t> words_[kWords];
    std::atomic<uint64_t> draws_{0};
};

} // namespace platform
