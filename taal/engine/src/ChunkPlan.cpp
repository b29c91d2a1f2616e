#include "taal/ChunkPlan.h"

#include <algorithm>
#include <cstdint>

ChunkPlan::ChunkPlan(int vectorSize, int samplesPerSlot)
    : equalCount(vectorSize > 0 ? 1 : 0), equalLength(std::max(vectorSize, 0)), restCount(0),
      restLength(0), slotLength(std::max(samplesPerSlot, 1))
{
    if (equalLength <= slotLength)
        return;
    // p stops at the vector's length at the latest, where its chunks are 1 sample long.
    int64_t p = 2;
    while (equalLength / p > slotLength)
        p *= 2;
    const int n = equalLength;
    equalCount = static_cast<int>(p);
    equalLength = static_cast<int>(n / p);
    restLength = static_cast<int>(n - p * equalLength);
    // What the equal chunks leave may be longer than a slot: it is cut again.
    restCount = static_cast<int>((int64_t{restLength} + slotLength - 1) / slotLength);
}

int ChunkPlan::length(int i) const
{
    if (i < equalCount)
        return equalLength;
    const int offset = (i - equalCount) * slotLength;
    return std::min(slotLength, restLength - offset);
}
