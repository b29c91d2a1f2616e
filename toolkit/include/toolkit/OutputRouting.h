// The gains of an output stage that the "sp", "spq" and "cg" messages set: a 2 x 2
// stereo matrix, a mono pair's pan gains and four channel gains. Engines hand the
// record to the audio thread whole, so that a vector never mixes an old pan with a
// new one.
#pragma once

struct OutputRouting
{
    // left = m0 L + m2 R, right = m3 R + m1 L
    float stereoMatrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // a mono mix on two outputs: left, right
    float monoGains[2] = {0.707107f, 0.707107f};
    // four outputs; 1 - 0.707107, the gain of each at the centre of the square
    float channelGains[4] = {0.292893f, 0.292893f, 0.292893f, 0.292893f};
};
