// Each stroke is a strike on one of the two heads (tabla/DrumHead.h), at three strengths:
// a harder strike is faster and its finger's pad, pressed harder, stiffens, so that the
// contact is shorter and reaches more of the upper modes. The commonest strokes come in
// two takes at each strength, struck a few millimetres apart with the resting fingers
// pressing a little harder, as two strikes of a hand differ.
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
    double contact; // seconds, for a strike of medium strength
    std::vector<Finger> fingers;
    double closedT60; // 0 for an open stroke; else every mode dies at least this fast
    std::vector<Noise> noises;
    double seconds;
    double peak;                   // of the strongest strike's first take
    double (*heelCents)(double t); // the pitch the heel's pressure adds; null for none
    unsigned seed;
    int takes; // 2 for the commonest strokes
};

struct Strength
{
    const char* suffix;
    double velocity;
};

// Light, medium (the plain name) and strong: the hand about 2 dB faster each time,
// and the strike, brighter too, peaking about 4 dB higher.
constexpr Strength kStrengths[] = {{"_p", 0.6}, {"", 0.76}, {"_f", 1.0}};
constexpr double kMediumVelocity = 0.76;
constexpr const Strength& kStrongest = kStrengths[2];

struct Take
{
    const char* suffix;
    double along;         // mm the strike lands round the head from the first take's point
    double fingersInward; // mm the resting fingers lie from the first take's
    double damping;       // how much harder they press
    double contact;       // how much longer the finger stays on the head
    double heelCents;     // the heel resting on the left drum a little harder tightens it
};

constexpr Take kTakes[] = {{"", 0.0, 0.0, 1.0, 1.0, 0.0}, {"_2", 3.0, 1.5, 1.5, 1.1, 5.0}};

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
        {"na",
         dayan,
         nearRim,
         0.25e-3,
         {{{0.50, 0.0}, 6.0}},
         0.0,
         {{0.22, 3600.0, 1.2, 0.003}},
         1.2,
         0.70,
         nullptr,
         1,
         2},
        // Index finger on the open head just outside the paste, the ring and middle
        // fingers resting on the paste's edge either side of a nodal diameter of the
        // (1,1) mode: the fundamental is choked at once, the second harmonic sings.
        {"tin",
         dayan,
         {0.55, 0.0},
         0.40e-3,
         {{{0.42, kPi / 2 - 0.24}, 50.0}, {{0.42, kPi / 2 + 0.24}, 50.0}},
         0.0,
         {{0.10, 2500.0, 1.0, 0.004}},
         1.2,
         0.65,
         nullptr,
         2,
         2},
        // The paste's centre, the finger lifted at once: a deep ring of the fundamental.
        {"tun",
         dayan,
         {0.12, 0.20},
         0.80e-3,
         {},
         0.0,
         {{0.05, 1200.0, 0.8, 0.005}},
         1.7,
         0.70,
         nullptr,
         3,
         1},
        // Closed strokes: the striking finger stays on the head.
        {"te",
         dayan,
         {0.08, 0.0},
         1.2e-3,
         {{{0.08, 0.0}, 150.0}},
         0.12,
         {{0.35, 1800.0, 0.8, 0.012}},
         0.35,
         0.50,
         nullptr,
         4,
         1},
        {"ti",
         dayan,
         {0.30, 0.30},
         0.70e-3,
         {{{0.30, 0.30}, 150.0}},
         0.12,
         {{0.30, 2600.0, 1.0, 0.009}},
         0.35,
         0.45,
         nullptr,
         5,
         1},
        {"ra",
         dayan,
         {0.35, kPi},
         0.80e-3,
         {{{0.35, kPi}, 150.0}},
         0.11,
         {{0.28, 2200.0, 1.0, 0.010}},
         0.35,
         0.42,
         nullptr,
         6,
         1},
        {"tak",
         dayan,
         {0.93, 0.05},
         0.30e-3,
         {{{0.93, 0.05}, 150.0}, {{0.50, 0.0}, 120.0}},
         0.10,
         {{0.40, 3800.0, 1.3, 0.006}},
         0.35,
         0.55,
         nullptr,
         7,
         1},
        // Left drum: fingers on the open head, the heel of the hand resting near the rim.
        {"ge",
         bayan,
         {0.55, 0.20},
         1.5e-3,
         {{{0.85, kPi}, 12.0}},
         0.0,
         {{0.05, 700.0, 0.7, 0.008}},
         2.0,
         0.80,
         nullptr,
         8,
         2},
        {"ghe",
         bayan,
         {0.50, 0.20},
         1.8e-3,
         {{{0.85, kPi}, 8.0}},
         0.0,
         {{0.06, 650.0, 0.7, 0.010}},
         2.4,
         0.85,
         gheHeel,
         9,
         1},
        // The flat hand slaps the head and stays on it.
        {"ke",
         bayan,
         {0.50, 0.0},
         2.5e-3,
         {{{0.50, 0.0}, 150.0}, {{0.20, kPi}, 150.0}},
         0.10,
         {{0.50, 900.0, 0.6, 0.015}, {0.25, 3000.0, 1.0, 0.006}},
         0.40,
         0.55,
         nullptr,
         10,
         1},
    };
}

// A point moved outward from the centre and along the head, in millimetres.
Point moved(Point p, double outward, double along, double radius)
{
    const double r = p.r + outward / 1000.0 / radius;
    return {r, p.theta + (r > 0.0 ? along / 1000.0 / radius / r : 0.0)};
}

Strike strike(const Stroke& s, const Strength& strength, const Take& take)
{
    const DrumHead& head = s.head();
    // The pad stiffens as it is pressed: the contact lasts as the inverse square
    // root of the velocity, and its slap is the brighter, shorter and, against the
    // ring, louder.
    const double lasts = std::sqrt(kMediumVelocity / strength.velocity);
    Strike out{&head,
               moved(s.strike, 0.0, take.along, head.radius),
               strength.velocity,
               s.contact * lasts * take.contact,
               {},
               s.closedT60,
               {},
               s.seconds,
               s.heelCents,
               &head == &bayan() ? take.heelCents : 0.0, // the heel rests on it alone
               s.seed + 1000 * static_cast<unsigned>(&take - kTakes)};
    for (const Finger& f : s.fingers)
        out.fingers.push_back(
            {moved(f.at, -take.fingersInward, 0.0, head.radius), f.damping * take.damping});
    for (const Noise& n : s.noises)
        out.noises.push_back({n.level / lasts, n.hz / lasts, n.q, n.decay});
    return out;
}

double largestMagnitude(const std::vector<double>& samples)
{
    double m = 0.0;
    for (double v : samples)
        m = std::fmax(m, std::fabs(v));
    return m;
}

// Calls visit(name, stroke, strength, take) for every sound; stops when it returns true.
template <class Visit> bool forEachSound(Visit visit)
{
    for (const Stroke& s : strokes())
        for (const Strength& strength : kStrengths)
            for (int t = 0; t < s.takes; ++t)
                if (visit(std::string("tabla_") + s.name + strength.suffix + kTakes[t].suffix, s,
                          strength, kTakes[t]))
                    return true;
    return false;
}

} // namespace

std::vector<std::string> tablaStrokeNames()
{
    std::vector<std::string> names;
    forEachSound(
        [&](const std::string& name, const Stroke&, const Strength&, const Take&)
        {
            names.push_back(name);
            return false;
        });
    return names;
}

bool renderTablaStroke(const std::string& name, Sound& out)
{
    return forEachSound(
        [&](const std::string& candidate, const Stroke& s, const Strength& strength,
            const Take& take)
        {
            if (candidate != name)
                return false;
            // Every strength and take on the scale of the strongest first take.
            const double strongest =
                largestMagnitude(renderStrike(strike(s, kStrongest, kTakes[0])));
            const std::vector<double> samples = renderStrike(strike(s, strength, take));
            out = monoSound(samples, s.peak * largestMagnitude(samples) / strongest);
            return true;
        });
}

} // namespace sounds
