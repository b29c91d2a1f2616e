// Turning a loaded sound into a seamless sustain loop, in place.
#pragma once

class BufferAudio;

// Cross-fades the sound's tail (at most a third of it, at most three seconds) into
// its head and drops the tail, so that playing frames 0 .. frames - 1 over and over
// has no seam. Done once per buffer: a buffer already shortened by an earlier call
// (its frames below its capacity) is left as it is and counts as looped. False when
// there is no loaded sound, or when it has fewer than 128 frames.
bool makeSustainLoop(BufferAudio* buffer);
