// The constant-power pan law of the output stages: the stereophonic tangent law for a
// half base angle of 50 degrees, in 101 steps from full left (row 0) to full right.
#pragma once

#include <cstdint>

struct PanRow
{
    float c; // gain of the side the row moves away from
    float s; // gain of the side it moves towards
};

extern const PanRow kPanTable[101];

// The gains of the stereo layouts: a mono mix panned onto two outputs, and the 2 x 2
// matrix of a stereo mix (left out = m0 L + m2 R, right out = m3 R + m1 L).
struct StereoPan
{
    float monoGains[2];    // left, right
    float stereoMatrix[4]; // m0, m1, m2, m3
};

// Where the "sp" message puts the pan: the rows of the table that give its gains.
struct PanPosition
{
    uint8_t monoRow;   // the mono gains are (c, s) of this row
    uint8_t matrixRow; // the matrix's moved share and diagonal come from this row
    bool towardsRight; // part of the left input moves to the right output, or the reverse
};

// The centre, where every output stage starts: equal mono gains and the identity.
const PanPosition kCentrePan = {50, 100, false};

// The rule of the "sp" message: range r > 0 and a position p in -r .. r. Positions
// outside the range count as its ends; a range of 0 or less gives false.
bool stereoPanPosition(long range, long position, PanPosition& pan);
StereoPan panGains(const PanPosition& pan);
