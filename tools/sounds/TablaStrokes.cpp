// Each stroke is a strike of a finger or hand on one of the two heads (tabla/DrumHead.h),
// of medium strength.
#include "TablaStrokes.h"

#include <cmath>

#include "tabla/Strike.h"

namespace sounds
{

namespace
{

struct Stroke
{
    const char* name;
    const DrumHead& (*head)();
    Point strike;
    double contact; // seconds the finger or hand stays on the head when striking
    std::vector<Finger> fingers;
    double closedT60; // 0 for an open stroke; else every mode dies at least this fast
    std::vector<Noise> noises;
    double seconds;
    double peak;
    double (*heelCents)(double t); // the pitch the heel's pressure adds; null for none
    unsigned seed;
};

// A player's medium strike, against the fastest hand.
constexpr double kMediumVelocity = 0.76;

// The heel presses in and slides back: the boom rises by a few semitones and returns.
double gheHeel(double t)
{
    const double press = 1.0 - std::exp(-t / 0.09);
    const double release = t < 0.3 ? 1.0 : std::exp(-(t - 0.3) / 0.3);
    return 360.0 * press * release;
}

std::vector<Stroke> strokes()
{
    const Point nearRim{0.94, 0.05};
    return {
        // Index finger flicks the rim, the ring finger rests lightly on the head: the
        // fundamental is choked, the upper harmonics ring bright.
        {"tabla_na",
         dayan,
         nearRim,
         0.25e-3,
         {{{0.50, 0.0}, 6.0}},
         0.0,
         {{0.22, 3600.0, 1.2, 0.003}},
         1.2,
         0.70,
         nullptr,
         1},
        // Index finger on the open head just outside the paste, the ring and middle
        // fingers resting on the paste's edge either side of a nodal diameter of the
        // (1,1) mode: the fundamental is choked at once, the second harmonic sings.
        {"tabla_tin",
         dayan,
         {0.55, 0.0},
         0.40e-3,
         {{{0.42, kPi / 2 - 0.24}, 50.0}, {{0.42, kPi / 2 + 0.24}, 50.0}},
         0.0,
         {{0.10, 2500.0, 1.0, 0.004}},
         1.2,
         0.65,
         nullptr,
         2},
        // The paste's centre, the finger lifted at once: a deep ring of the fundamental.
        {"tabla_tun",
         dayan,
         {0.12, 0.20},
         0.80e-3,
         {},
         0.0,
         {{0.05, 1200.0, 0.8, 0.005}},
         1.7,
         0.70,
         nullptr,
         3},
        // Closed strokes: the striking finger stays on the head.
        {"tabla_te",
         dayan,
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
         dayan,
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
         dayan,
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
         dayan,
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
         bayan,
         {0.55, 0.20},
         1.5e-3,
         {{{0.85, kPi}, 12.0}},
         0.0,
         {{0.05, 700.0, 0.7, 0.008}},
         2.0,
         0.80,
         nullptr,
         8},
        {"tabla_ghe",
         bayan,
         {0.50, 0.20},
         1.8e-3,
         {{{0.85, kPi}, 8.0}},
         0.0,
         {{0.06, 650.0, 0.7, 0.010}},
         2.4,
         0.85,
         gheHeel,
         9},
        // The flat hand slaps the head and stays on it.
        {"tabla_ke",
         bayan,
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

Strike strike(const Stroke& s)
{
    return {&s.head(),   s.strike, kMediumVelocity, s.contact,   s.fingers,
            s.closedT60, s.noises, s.seconds,       s.heelCents, s.seed};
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
            out = monoSound(renderStrike(strike(s)), s.peak);
            return true;
        }
    return false;
}

} // namespace sounds
