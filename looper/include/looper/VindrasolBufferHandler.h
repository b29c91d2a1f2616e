// The buffer bank: thirty slots, three loops of ten tracks, bound once per process.
#pragma once

#include <cstdint>

#include "looper/BufferHandler.h"

class VindrasolBufferHandler
{
public:
    static constexpr int kLoops = 3;
    static constexpr int kTracks = 10;
    static constexpr int kSlots = kLoops * kTracks;

    static bool isLoop(int loop) { return loop >= 0 && loop < kLoops; }
    static bool isTrack(int track) { return track >= 0 && track < kTracks; }

    // Binds every slot, once: later calls do nothing.
    void initialize();
    // The slot of loop and track (both in range), initializing the bank first.
    BufferHandler* slot(int loop, int track);
    // The bound slot of loop and track, or null when the bank is missing, loop or
    // track is out of range, the slot is unbound or its buffer holds no samples.
    static BufferHandler* boundSlot(VindrasolBufferHandler* bank, int loop, int track);

    BufferHandler* refs[kSlots] = {};
    int32_t initialized = 0;

    static const char* const _TRACK_NAMES[kSlots];
    static VindrasolBufferHandler _VindrasolBufferHandler;
};

// The bank of the mixer, copy, overdub, fade and sample-rate entries; null until the
// library is set up.
extern VindrasolBufferHandler* _bufferHandler;
