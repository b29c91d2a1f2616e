// A tampura string on its curved bridge with the thread, as a modal model: the string
// is stiff and lossy, expanded in its own modes, and touches the world at a row of
// points along the bridge (a one-sided contact) and at the thread (a damped spring).
#pragma once

#include <vector>

namespace sounds
{

struct StringOnBridgeSettings
{
    double pitch;    // Hz: the first mode, before stiffness
    double length;   // m: the speaking length, bridge end to the nut
    double diameter; // m
    double density;  // kg/m^3 of the wire
    double young;    // Pa: the wire's stiffness
    double t60;      // s: decay of the lowest modes
    double t60At2k;  // s: decay of modes near 2 kHz

    double pluckAt;      // m from the bridge end: the middle of the finger's pad
    double pluckWidth;   // m: the pad's width, over which the finger's pull spreads
    double pluckForce;   // N: the finger's pull before it lets go
    double pluckRise;    // s: time the finger takes to draw the string aside
    double pluckRelease; // s: time the string takes to slip off the finger pad

    double threadAt;        // m from the bridge end
    double threadStiffness; // N/m
    double threadDamping;   // N s/m

    // The bridge under the string, beyond the thread: the gap between the string at
    // rest and the bridge is gapAtTop + curvature (x - topAt)^2 over bridgeFrom..bridgeTo.
    double topAt, gapAtTop, curvature;
    double bridgeFrom, bridgeTo;
    int bridgePoints;
    double contactStiffness; // N/m^(3/2) per metre of bridge: a Hertzian contact
};

// A string's decay time (s, to -60 dB) at a frequency: losses grow with its square
// (the air's drag and the wire's internal friction).
double decayTime(double hz, double t60, double t60At2k);

// The force the string exerts on the bridge, at the given rate, for the given time
// from the moment the finger starts to pull.
std::vector<double> bridgeForce(const StringOnBridgeSettings& s, double rate, double seconds);

} // namespace sounds
