// A tampura string on its curved bridge with the thread, as a modal model: the string
// is stiff and lossy, expanded in its own modes, and touches the world at a row of
// points along the bridge (a one-sided contact) and at the thread (a damped spring).
#pragma once

#include <cstddef>
#include <vector>

namespace sounds
{

struct Wire
{
    const char* material;
    double diameter; // m
    double density;  // kg/m^3
    double young;    // Pa: the wire's stiffness
};

struct StringOnBridgeSettings
{
    double pitch;  // Hz: the first mode, before stiffness
    double length; // m: the speaking length, bridge end to the nut
    Wire wire;
    double t60;     // s: decay of the lowest modes
    double t60At2k; // s: decay of modes near 2 kHz

    double pluckAt;           // m from the bridge end: the middle of the finger's pad
    double pluckWidth;        // m: the pad's width, over which the finger's pull spreads
    double pluckDisplacement; // m: how far the finger draws the string, away from the bridge
    double pluckRelease;      // s: time the string takes to slip off the finger pad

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

// The tension (N) that gives the wire its pitch over its length.
double tension(const StringOnBridgeSettings& s);

// The frequency (Hz) of mode m of the stiff string, before the bridge and the thread.
double modeFrequency(const StringOnBridgeSettings& s, int m);

// A string's decay time (s, to -60 dB) at a frequency: losses grow with its square
// (the air's drag and the wire's internal friction).
double decayTime(double hz, double t60, double t60At2k);

// The string held aside by the finger, then let go and ringing on its bridge.
class StringOnBridge
{
public:
    StringOnBridge(const StringOnBridgeSettings& s, double rate);

    // Advances one step and gives the force the string exerts on the bridge, counted
    // from that of the string held aside.
    double step();
    // The discrete energy (J) between the last two steps: without losses, and once
    // the finger has let go, it stays as it is.
    double energy() const;
    // How many points of the bridge pressed on the string in the last step.
    int touching() const;

private:
    struct Mode
    {
        double a, b, c; // q+ = a q - b q- + c f
        double slope;   // d(shape)/dx at the bridge end, over the shape's amplitude
        double mass;    // kg: the mode's, for its energy
        double w2;      // 1/s^2: its stiffness over its mass, as the update has it
    };
    struct Chord
    {
        double value, slope;
    };
    double contactEnergy(double y) const;
    double push(double y) const;
    double contactStiffness(double y) const;
    Chord chordOf(double y, double yPrev, double energyPrev) const;
    void solveContacts();

    StringOnBridgeSettings s_;
    double k_, tension_, holdForce_, heldForce_ = 0.0;
    std::size_t step_ = 0;
    std::vector<Mode> modes_;
    int points_;
    double kp_; // the contact's stiffness per bridge point
    std::vector<double> at_, gap_, shape_, across_, pluckShape_, g_;
    std::vector<double> q_, qPrev_, qNext_, uFree_, u_, uPrev_, force_, yNext_, energyPrev_;
    std::vector<int> active_, pushing_;
    std::vector<double> system_, rhs_;
};

} // namespace sounds
