// The constant-power pan law of the output stages: the stereophonic tangent law for a
// half base angle of 50 degrees, in 101 steps from full left (row 0) to full right.
#pragma once

struct PanRow
{
    float c; // gain of the side the row moves away from
    float s; // gain of the side it moves towards
};

extern const PanRow kPanTable[101];

// The rule of the "sp" message: range r > 0 and a position p in -r .. r set the mono
// pan gains (left, right) and the stereo matrix (m0, m1, m2, m3). Positions outside
// the range count as its ends; a range of 0 or less changes nothing and gives false.
bool applyStereoPan(long range, long position, float monoGains[2], float stereoMatrix[4]);
