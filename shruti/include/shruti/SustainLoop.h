// Turning a loaded sound into a seamless sustain loop, in place.
#pragma once

#include <cstdint>

class BufferAudio;

// Cross-fades the sound's tail (at most a third of it, at most three seconds) into
// its head and drops the tail, so that playing frames 0 .. frames - 1 over and over
// has no seam. Done once per buffer: a buffer already shortened by an earlier call
// (its frames below its capacity) is left as it is and counts as looped. False when
// there is no loaded sound, or when it has fewer than 128 frames.
bool makeSustainLoop(BufferAudio* buffer);

// makeSustainLoop in its two steps, for a sound that is handed to a player in
// between: the player's region is fitted to the whole sound first and only then
// cut back, as when the loop is made on a sound already playing.
// The cross-fade; keep gets the frames that the loop keeps (the current frames
// when there is nothing to drop).
bool fadeSustainLoop(BufferAudio* buffer, int32_t& keep);
// Shortens the sound to keep frames; its capacity and samples stay.
void dropSustainTail(BufferAudio* buffer, int32_t keep);
