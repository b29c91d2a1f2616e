// Each drum head is a sum of its modes (m nodal diameters, n nodal circles including
// the rim), with the ideal membrane's Bessel shapes deciding how strongly a stroke at
// one point excites each mode and how much a finger resting at another point damps it.
// The right drum's paste load (syahi) pulls its first modes into harmonic groups of
// 1:2:3:4:5, each group ringing as one mode; the left drum's off-centre load leaves its
// modes inharmonic, and the heel of the hand pressing on that head raises the tension
// and with it every mode.
#include "TablaStrokes.h"

#include <cmath>
#include <functional>

#include "Biquad.h"
#include "Random.h"

namespace sounds
{

namespace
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

// Zeros j_mn of J_m, rows m = 0..7, columns n = 1..4.
constexpr double kBesselZeros[8][4] = {
    {2.4048, 5.5201, 8.6537, 11.7915},   {3.8317, 7.0156, 10.1735, 13.3237},
    {5.1356, 8.4172, 11.6198, 14.7960},  {6.3802, 9.7610, 13.0152, 16.2235},
    {7.5883, 11.0647, 14.3725, 17.6160}, {8.7715, 12.3386, 15.7002, 18.9801},
    {9.9361, 13.5893, 17.0038, 20.3208}, {11.0864, 14.8213, 18.2876, 21.6415}};
// The largest value of |J_m| on [0, j_mn]: its first maximum.
constexpr double kBesselPeaks[8] = {1.0, 0.5819, 0.4865, 0.4344, 0.3997, 0.3741, 0.3541, 0.3375};

// Two orientations of a mode with m > 0: cos(m theta) and sin(m theta).
double shape(const Mode& mode, Point p, bool sine)
{
    const double radial =
        std::cyl_bessel_j(mode.m, kBesselZeros[mode.m][mode.n - 1] * p.r) / kBesselPeaks[mode.m];
    const double angular = sine ? std::sin(mode.m * p.theta) : std::cos(mode.m * p.theta);
    return radial * angular;
}

// A mode with m nodal diameters cancels itself in the far field until the head is
// large against the wavelength: against the breathing (m = 0) modes it radiates as
// (ka)^m / sqrt(1 + (ka)^2m), k the wavenumber, a the head's radius.
double radiation(int m, double hz, double radius)
{
    const double ka = 2.0 * kPi * hz / 343.0 * radius;
    const double x = std::pow(ka, m);
    return x / std::sqrt(1.0 + x * x);
}

struct Finger
{
    Point at;
    double damping; // 1/s added to a mode whose shape peaks under the finger
};

struct Noise
{
    double level; // against the modal sound's first peak
    double hz, q; // band of the slap or click
    double decay; // seconds
};

struct Stroke
{
    const char* name;
    double pitch;  // the head's lowest mode, Hz
    double radius; // of the head, metres
    const Mode* modes;
    int modeCount;
    Point strike;
    double contact; // seconds the finger or hand stays on the head when striking
    std::vector<Finger> fingers;
    double closedT60; // 0 for an open stroke; else every mode dies at least this fast
    std::vector<Noise> noises;
    double seconds;
    double peak;
    std::function<double(double)> glideCents; // pitch change over time; null for none
    unsigned seed;
};

// Right drum (dayan): the load brings each harmonic group's members onto one
// frequency, k times the lowest, so that a group rings as one mode and does not beat;
// weaker inharmonic modes lie above the fifth harmonic.
constexpr Mode kDayan[] = {{0, 1, 1.0, 1.10},   {1, 1, 2.0, 1.25},   {2, 1, 3.0, 0.95},
                           {0, 2, 3.0, 0.75},   {3, 1, 4.0, 0.80},   {1, 2, 4.0, 0.65},
                           {4, 1, 5.0, 0.60},   {2, 2, 5.0, 0.50},   {0, 3, 5.0, 0.40},
                           {5, 1, 5.930, 0.30}, {3, 2, 6.120, 0.26}, {1, 3, 6.580, 0.22},
                           {6, 1, 6.860, 0.20}, {4, 2, 7.220, 0.18}, {2, 3, 7.640, 0.15},
                           {0, 4, 8.050, 0.12}, {7, 1, 7.900, 0.14}};

// Left drum (bayan): the off-centre load leaves its modes inharmonic.
constexpr Mode kBayan[] = {{0, 1, 1.000, 1.60}, {1, 1, 1.480, 0.80}, {2, 1, 1.950, 0.60},
                           {0, 2, 2.190, 0.50}, {3, 1, 2.410, 0.45}, {1, 2, 2.740, 0.35},
                           {4, 1, 2.860, 0.30}, {5, 1, 3.310, 0.25}, {2, 2, 3.270, 0.25},
                           {0, 3, 3.460, 0.22}};

constexpr int kDayanModes = sizeof kDayan / sizeof kDayan[0];
constexpr int kBayanModes = sizeof kBayan / sizeof kBayan[0];

constexpr double kDayanRadius = 0.075;
constexpr double kBayanRadius = 0.11;

// The left drum sits about a fourth and an octave below the right one.
constexpr double kBayanPitch = kTablaSa * 3.0 / 8.0;

// Fast tension modulation at the attack, then the heel.
double geGlide(double t)
{
    return 30.0 * std::exp(-t / 0.05) + 70.0 * (1.0 - std::exp(-t / 0.2));
}

// The heel presses in and slides back: the boom rises by a few semitones and returns.
double gheGlide(double t)
{
    const double press = 1.0 - std::exp(-t / 0.09);
    const double release = t < 0.3 ? 1.0 : std::exp(-(t - 0.3) / 0.3);
    return 40.0 * std::exp(-t / 0.05) + 360.0 * press * release;
}

std::vector<Stroke> strokes()
{
    const Point nearRim{0.94, 0.05};
    return {
        // Index finger flicks the rim, the ring finger rests lightly on the head: the
        // fundamental is choked, the upper harmonics ring bright.
        {"tabla_na",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         nearRim,
         0.25e-3,
         {{{0.50, 0.0}, 30.0}},
         0.0,
         {{0.22, 3600.0, 1.2, 0.003}},
         1.6,
         0.70,
         nullptr,
         1},
        // Index finger on the open head between paste and rim, ring finger resting on a
        // nodal diameter of the (1,1) mode: the second harmonic sings.
        {"tabla_tin",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.72, 0.10},
         0.40e-3,
         {{{0.48, kPi / 2}, 22.0}},
         0.0,
         {{0.10, 2500.0, 1.0, 0.004}},
         1.8,
         0.65,
         nullptr,
         2},
        // The paste's centre, the finger lifted at once: a deep ring of the fundamental.
        {"tabla_tun",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.12, 0.20},
         0.80e-3,
         {},
         0.0,
         {{0.05, 1200.0, 0.8, 0.005}},
         2.2,
         0.70,
         nullptr,
         3},
        // Closed strokes: the striking finger stays on the head.
        {"tabla_te",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.08, 0.0},
         1.2e-3,
         {{{0.08, 0.0}, 150.0}},
         0.12,
         {{0.35, 1800.0, 0.8, 0.012}},
         0.35,
         0.50,
         nullptr,
         4},
        {"tabla_ti",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.30, 0.30},
         0.70e-3,
         {{{0.30, 0.30}, 150.0}},
         0.12,
         {{0.30, 2600.0, 1.0, 0.009}},
         0.35,
         0.45,
         nullptr,
         5},
        {"tabla_ra",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.35, kPi},
         0.80e-3,
         {{{0.35, kPi}, 150.0}},
         0.11,
         {{0.28, 2200.0, 1.0, 0.010}},
         0.35,
         0.42,
         nullptr,
         6},
        {"tabla_tak",
         kTablaSa,
         kDayanRadius,
         kDayan,
         kDayanModes,
         {0.93, 0.05},
         0.30e-3,
         {{{0.93, 0.05}, 150.0}, {{0.50, 0.0}, 120.0}},
         0.10,
         {{0.40, 3800.0, 1.3, 0.006}},
         0.35,
         0.55,
         nullptr,
         7},
        // Left drum: fingers on the open head, the heel of the hand resting near the rim.
        {"tabla_ge",
         kBayanPitch,
         kBayanRadius,
         kBayan,
         kBayanModes,
         {0.55, 0.20},
         1.5e-3,
         {{{0.85, kPi}, 12.0}},
         0.0,
         {{0.05, 700.0, 0.7, 0.008}},
         2.0,
         0.80,
         geGlide,
         8},
        {"tabla_ghe",
         kBayanPitch,
         kBayanRadius,
         kBayan,
         kBayanModes,
         {0.50, 0.20},
         1.8e-3,
         {{{0.85, kPi}, 8.0}},
         0.0,
         {{0.06, 650.0, 0.7, 0.010}},
         2.4,
         0.85,
         gheGlide,
         9},
        // The flat hand slaps the head and stays on it.
        {"tabla_ke",
         kBayanPitch,
         kBayanRadius,
         kBayan,
         kBayanModes,
         {0.50, 0.0},
         2.5e-3,
         {{{0.50, 0.0}, 150.0}, {{0.20, kPi}, 150.0}},
         0.10,
         {{0.50, 900.0, 0.6, 0.015}, {0.25, 3000.0, 1.0, 0.006}},
         0.40,
         0.55,
         nullptr,
         10},
    };
}

// One sounding line of a stroke: a mode, or a harmonic group of modes merged.
struct Partial
{
    double ratio, hz, amplitude, sigma;
    double weight; // the members' summed magnitudes, which weigh their decay rates
};

std::vector<double> render(const Stroke& s)
{
    const std::size_t n = static_cast<std::size_t>(s.seconds * kRate);
    std::vector<double> out(n, 0.0);
    const double ln1000 = std::log(1000.0);
    std::vector<Partial> partials;
    for (int k = 0; k < s.modeCount; ++k)
    {
        const Mode& mode = s.modes[k];
        // The members of a harmonic group share one frequency; the pair of a mode
        // elsewhere is split by a few cents and beats gently.
        const bool harmonic = s.modes == kDayan && mode.ratio == std::floor(mode.ratio);
        for (int orientation = 0; orientation < (mode.m == 0 ? 1 : 2); ++orientation)
        {
            const bool sine = orientation == 1;
            const double split = mode.m == 0 || harmonic ? 1.0 : (sine ? 0.9985 : 1.0015);
            const double hz = s.pitch * mode.ratio * split;
            const double w = 2.0 * kPi * hz;
            // A short contact filters the strike: the softer the finger, the duller.
            const double wt = w * s.contact;
            const double amplitude = shape(mode, s.strike, sine) * radiation(mode.m, hz, s.radius) *
                                     (w / (2.0 * kPi * s.pitch)) / (1.0 + wt * wt);
            double sigma = ln1000 / mode.t60;
            for (const Finger& f : s.fingers)
            {
                const double under = shape(mode, f.at, sine);
                sigma += f.damping * under * under;
            }
            if (s.closedT60 > 0.0)
                sigma = std::fmax(sigma, ln1000 / s.closedT60);
            // Members of one group sound as one mode: their amplitudes add and the
            // group decays at their rates weighed by their sizes, a single exponential
            // that cannot dip as two could.
            Partial* group = nullptr;
            for (Partial& p : partials)
                if (harmonic && p.ratio == mode.ratio)
                    group = &p;
            if (group == nullptr)
            {
                partials.push_back({harmonic ? mode.ratio : 0.0, hz, 0.0, 0.0, 0.0});
                group = &partials.back();
            }
            const double weight = std::fabs(amplitude) + 1e-30;
            group->sigma =
                (group->sigma * group->weight + sigma * weight) / (group->weight + weight);
            group->weight += weight;
            group->amplitude += amplitude;
        }
    }
    for (const Partial& p : partials)
    {
        const double w = 2.0 * kPi * p.hz;
        double phase = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            out[i] += p.amplitude * std::exp(-p.sigma * t) * std::sin(phase);
            const double glide = s.glideCents ? std::exp2(s.glideCents(t) / 1200.0) : 1.0;
            phase += w * glide / kRate;
        }
    }
    double modalPeak = 0.0;
    for (double v : out)
        modalPeak = std::fmax(modalPeak, std::fabs(v));
    Random random(s.seed);
    for (const Noise& noise : s.noises)
    {
        Biquad band = Biquad::bandPass(noise.hz, noise.q);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double attack = std::fmin(1.0, t / 0.0003);
            out[i] += modalPeak * noise.level * 3.0 * attack * std::exp(-t / noise.decay) *
                      band.process(random.uniform());
        }
    }
    // A few milliseconds of taper where the sound is already far below its peak.
    const std::size_t taper = kRate / 200;
    for (std::size_t i = 0; i < taper && i < n; ++i)
        out[n - 1 - i] *= static_cast<double>(i) / taper;
    return out;
}

} // namespace

std::vector<std::string> tablaStrokeNames()
{
    std::vector<std::string> names;
    for (const Stroke& s : strokes())
        names.push_back(s.name);
    return names;
}

bool renderTablaStroke(const std::string& name, Sound& out)
{
    for (const Stroke& s : strokes())
        if (name == s.name)
        {
            out = monoSound(render(s), s.peak);
            return true;
        }
    return false;
}

} // namespace sounds
