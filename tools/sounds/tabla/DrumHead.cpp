#include "DrumHead.h"

#include <cmath>

#include "../Sound.h"
#include "../TablaStrokes.h"

namespace sounds
{

namespace
{

// Zeros j_mn of J_m, rows m = 0..7, columns n = 1..4.
constexpr double kBesselZeros[8][4] = {
    {2.4048, 5.5201, 8.6537, 11.7915},   {3.8317, 7.0156, 10.1735, 13.3237},
    {5.1356, 8.4172, 11.6198, 14.7960},  {6.3802, 9.7610, 13.0152, 16.2235},
    {7.5883, 11.0647, 14.3725, 17.6160}, {8.7715, 12.3386, 15.7002, 18.9801},
    {9.9361, 13.5893, 17.0038, 20.3208}, {11.0864, 14.8213, 18.2876, 21.6415}};
// The largest value of |J_m| on [0, j_mn]: its first maximum.
constexpr double kBesselPeaks[8] = {1.0, 0.5819, 0.4865, 0.4344, 0.3997, 0.3741, 0.3541, 0.3375};

// Right drum: the load brings each harmonic group's members onto one frequency, k
// times the lowest, so that a group rings as one mode and does not beat, for the
// better part of a second. The weaker inharmonic modes above the fifth harmonic bend
// the stiff, lossy paste or crowd against the rim, and die within a few hundredths of
// a second: they are heard in the attack alone.
constexpr Mode kDayanModes[] = {{0, 1, 1.0, 1.10},    {1, 1, 2.0, 1.30},    {2, 1, 3.0, 1.20},
                                {0, 2, 3.0, 0.90},    {3, 1, 4.0, 1.10},    {1, 2, 4.0, 0.90},
                                {4, 1, 5.0, 1.00},    {2, 2, 5.0, 0.80},    {0, 3, 5.0, 0.60},
                                {5, 1, 5.930, 0.030}, {3, 2, 6.120, 0.028}, {1, 3, 6.580, 0.026},
                                {6, 1, 6.860, 0.026}, {4, 2, 7.220, 0.024}, {2, 3, 7.640, 0.022},
                                {0, 4, 8.050, 0.020}, {7, 1, 7.900, 0.022}};
constexpr int kDayanModeCount = sizeof kDayanModes / sizeof kDayanModes[0];

// Left drum: the off-centre load leaves its modes inharmonic.
constexpr Mode kBayanModes[] = {{0, 1, 1.000, 1.60}, {1, 1, 1.480, 0.80}, {2, 1, 1.950, 0.60},
                                {0, 2, 2.190, 0.50}, {3, 1, 2.410, 0.45}, {1, 2, 2.740, 0.35},
                                {4, 1, 2.860, 0.30}, {5, 1, 3.310, 0.25}, {2, 2, 3.270, 0.25},
                                {0, 3, 3.460, 0.22}};
constexpr int kBayanModeCount = sizeof kBayanModes / sizeof kBayanModes[0];

// The left drum sits about a fourth and an octave below the right one.
constexpr double kBayanPitch = kTablaSa * 3.0 / 8.0;

} // namespace

const DrumHead& dayan()
{
    static const DrumHead head{kDayanModes, kDayanModeCount, kTablaSa, 0.075, true, 6.0};
    return head;
}

const DrumHead& bayan()
{
    static const DrumHead head{kBayanModes, kBayanModeCount, kBayanPitch, 0.11, false, 35.0};
    return head;
}

double modeShape(const Mode& mode, Point p, bool sine)
{
    const double radial =
        std::cyl_bessel_j(mode.m, kBesselZeros[mode.m][mode.n - 1] * p.r) / kBesselPeaks[mode.m];
    const double angular = sine ? std::sin(mode.m * p.theta) : std::cos(mode.m * p.theta);
    return radial * angular;
}

double radiation(int m, double hz, double radius)
{
    const double ka = 2.0 * kPi * hz / 343.0 * radius;
    const double x = std::pow(ka, m);
    return x / std::sqrt(1.0 + x * x);
}

} // namespace sounds
