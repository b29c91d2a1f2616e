// The two scratch vectors an output stage mixes a stereo pair through, made at dsp
// time so that the audio thread never allocates.
#pragma once

// Releases the two vectors (either may be null) and sets both to null.
void releaseMixingVectors(float* vectors[2]);
// Two new zeroed vectors of n samples in place of the old ones. None, and false, for
// n outside 1 to 2^31 - 1 or when they cannot be allocated (with a console error).
bool replaceMixingVectors(float* vectors[2], long n);
