// The tabla's two drum heads, each a sum of its modes (m nodal diameters, n nodal
// circles including the rim) with the ideal membrane's Bessel shapes. The right drum's
// paste load (syahi) pulls its first modes into harmonic groups of 1:2:3:4:5, each
// group ringing as one mode; the left drum's off-centre load leaves its modes
// inharmonic.
#pragma once

namespace sounds
{

struct Point
{
    double r;     // from the centre, as a fraction of the head's radius
    double theta; // radians
};

struct Mode
{
    int m, n;
    double ratio; // to the head's lowest mode
    double t60;   // seconds, on an undamped head
};

struct DrumHead
{
    const Mode* modes;
    int modeCount;
    double pitch;  // the lowest mode, Hz
    double radius; // metres
    // The right drum's load brings the members of each group of whole-number ratio onto
    // one frequency, so that a group rings as one mode; the left drum's does not.
    bool harmonicGroups;
    // How far the tension that the strongest strike adds to the head raises its pitch at
    // the attack; it grows as the square of the strike's velocity and relaxes as the
    // head's motion dies.
    double tensionCents;
};

// The right drum (dayan), tuned to kTablaSa.
const DrumHead& dayan();
// The left drum (bayan), about a fourth and an octave below it.
const DrumHead& bayan();

// A mode's displacement at a point, 1 at its largest; sine picks the second of the two
// orientations of a mode with m > 0 (sin(m theta) rather than cos(m theta)).
double modeShape(const Mode& mode, Point p, bool sine);

// A mode with m nodal diameters cancels itself in the far field until the head is large
// against the wavelength: against the breathing (m = 0) modes it radiates as
// (ka)^m / sqrt(1 + (ka)^2m), k the wavenumber, a the head's radius.
double radiation(int m, double hz, double radius);

} // namespace sounds
