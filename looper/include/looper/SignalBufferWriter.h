// Overdubbing recorded blocks into a track, and the sample rate of the tracks.
#pragma once

#include "looper/BufferHandler.h"

struct SignalBufferWriter
{
    // Writes the rate into every bound track; a rate that is not a positive finite
    // number with a finite reciprocal changes no track.
    static void setSampleRate(float sampleRate);
    // Mixes count frames of the signals (one array per channel, signalLengths[i]
    // samples each) from srcOffset into track of loop at frame bufferPos, and stamps
    // the track's modification time. fadeMode 0 overdubs plainly.
    static void mixToBuffer(float keep, float gain, int nSignals, float** signals,
                            const int* signalLengths, int srcOffset, int count, int loop, int track,
                            int bufferPos, int fadeMode, int fadeLength, int fadeGuard, int fadePos,
                            int fadeEnd);
};

// The overdub with a fade over the head of the block: fadeMode 1 fades in, any other
// value out. The block is shortened to what fits in the target from bufferPos.
void mixToBuffer(float keep, float gain, int nSignals, float** signals, int srcOffset, int count,
                 const BufferHandler* target, int bufferPos, int fadeMode, float fadeLength,
                 int fadeGuard, float fadePos, float fadeEnd);
// The plain overdub: every sample becomes keep x sample + gain x signal.
void mixToBuffer(float keep, float gain, int nSignals, float** signals, int srcOffset, int count,
                 const BufferHandler* target, int bufferPos);
