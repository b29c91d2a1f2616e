// How a signal vector is cut into chunks that each hold at most one slot boundary:
// a vector that fits in a slot is one chunk; otherwise p equal chunks of n / p samples,
// p the smallest power of two (at least 2) for which they fit, and what is left over
// after them in pieces of at most a slot.
#pragma once

class ChunkPlan
{
public:
    // samplesPerSlot below 1 counts as 1.
    ChunkPlan(int vectorSize, int samplesPerSlot);

    int count() const { return equalCount + restCount; }
    // The length of chunk i, from 0 to count() - 1.
    int length(int i) const;

    int equalCount;
    int equalLength;
    int restCount;
    int restLength; // all that the equal chunks leave
    int slotLength;
};
