// Every part of a drone is periodic in the loop's length by construction: each reed
// completes a whole number of cycles, the bellows' strokes repeat once per loop, the
// breath noise is filtered round the loop, so the last sample leads into the first as
// any sample leads into the next.
#include "ShrutiDrones.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Biquad.h"
#include "Random.h"

namespace sounds
{

namespace
{

constexpr double kSa = 130.8128; // C3

struct Reed
{
    int cyclesOffset; // whole cycles per loop against the drone's own: a few cents
    double level;
    double rest;    // where the tongue rests against the slot's middle: off it, the two
                    // openings of a cycle differ
    double opening; // how far the tongue travels from closed to fully open
};

struct Drone
{
    const char* name;
    double pitch;
    int seconds;
    Reed reeds[3];
    double strokes[5]; // the player's bellows strokes, in shares of the loop
    unsigned seed;
};

const Drone kDrones[] = {
    {"shruti_middle",
     kSa,
     13,
     {{0, 1.0, -0.2, 0.45}, {3, 0.55, -0.15, 0.35}, {-2, 0.4, -0.25, 0.55}},
     {0.21, 0.24, 0.17, 0.22, 0.16},
     21},
    {"shruti_low",
     kSa / 2.0,
     14,
     {{0, 1.0, -0.18, 0.4}, {3, 0.55, -0.23, 0.5}, {-2, 0.4, -0.15, 0.35}},
     {0.19, 0.23, 0.2, 0.16, 0.22},
     22},
};

constexpr int kTable = 16384; // one cycle of a reed's sound

// The sound of one reed cycle: the tongue swings through its slot, closing it while
// it lies within it and letting air pass once it has cleared it on either side, so the
// flow is two pulses a cycle, unequal because the tongue rests off the slot's middle
// and swings further one way (even and odd harmonics alike, bright); the radiated
// pressure follows the flow's rate of change. Only harmonics below 15 kHz are kept.
std::vector<double> reedCycle(const Reed& reed, double swing, double pitch)
{
    const double closed = 0.3; // the tongue's travel within the slot, each side
    const int points = 4096;
    std::vector<double> flow(points);
    for (int i = 0; i < points; ++i)
    {
        const double phase = 2.0 * kPi * i / points;
        const double y = swing * (std::sin(phase) + 0.05 * std::sin(2.0 * phase + 0.4));
        flow[i] =
            std::fmin(1.0, std::fmax(0.0, (std::fabs(y - reed.rest) - closed) / reed.opening));
    }
    std::vector<double> table(kTable, 0.0);
    for (int k = 1; k * pitch < 15000.0; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < points; ++i)
        {
            re += flow[i] * std::cos(2.0 * kPi * k * i / points);
            im -= flow[i] * std::sin(2.0 * kPi * k * i / points);
        }
        // d/dt multiplies harmonic k by k and turns it by a quarter cycle.
        const double a = 2.0 * k * std::hypot(re, im) / points, p = std::atan2(im, re) + kPi / 2;
        for (int i = 0; i < kTable; ++i)
            table[i] += a * std::cos(2.0 * kPi * k * i / kTable + p);
    }
    return table;
}

double lookUp(const std::vector<double>& table, double position)
{
    const double at = position * kTable;
    const int i = static_cast<int>(at);
    const double f = at - i;
    return table[i % kTable] * (1.0 - f) + table[(i + 1) % kTable] * f;
}

// A sum of exponentials e^(-u/tau), u the time since a stroke, summed over every
// earlier loop too, so that it is periodic and smooth across the loop's end.
double periodicDecay(double u, double tau, double loop)
{
    return std::exp(-u / tau) / (1.0 - std::exp(-loop / tau));
}

// The bellows' pressure against its mean, round the loop: each stroke raises it
// quickly and it sags until the next.
std::vector<double> bellows(const Drone& d, std::size_t n)
{
    std::vector<double> pressure(n, 0.0);
    const double loop = d.seconds;
    double at = 0.0;
    for (double share : d.strokes)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            double u = static_cast<double>(i) / kRate - at;
            if (u < 0.0)
                u += loop;
            pressure[i] += periodicDecay(u, 1.8, loop) - periodicDecay(u, 0.2, loop);
        }
        at += share * loop;
    }
    double mean = 0.0;
    for (double v : pressure)
        mean += v / n;
    double peak = 0.0;
    for (double& v : pressure)
    {
        v -= mean;
        peak = std::fmax(peak, std::fabs(v));
    }
    for (double& v : pressure)
        v /= peak;
    return pressure;
}

// Filters a periodic signal in its steady state: a first pass round the loop settles
// the filter, the second pass is kept.
template <typename Filter> void filterRound(std::vector<double>& x, Filter& filter)
{
    for (double v : x)
        filter.process(v);
    for (double& v : x)
        v = filter.process(v);
}

std::vector<double> render(const Drone& d)
{
    const std::size_t n = static_cast<std::size_t>(d.seconds) * kRate;
    const std::vector<double> pressure = bellows(d, n);
    // More pressure, a wider swing of the tongue and a slightly flatter reed. The
    // pitch change is the integral of a periodic signal of mean zero: periodic too.
    std::vector<double> drift(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        drift[i] = sum;
        sum += pressure[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        drift[i] -= sum * static_cast<double>(i) / n;             // the last bit of rounding
    const double flatPerPressure = -1.5 / 1200.0 * std::log(2.0); // 1.5 cents at full swing
    const int64_t cycles = std::llround(d.pitch * d.seconds);
    std::vector<double> out(n, 0.0), firstFlow(n);
    for (int r = 0; r < 3; ++r)
    {
        const Reed& reed = d.reeds[r];
        const int64_t c = cycles + reed.cyclesOffset;
        const double hz = static_cast<double>(c) / d.seconds;
        const std::vector<double> soft = reedCycle(reed, 0.9, hz), hard = reedCycle(reed, 1.1, hz);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double whole =
                static_cast<double>((c * static_cast<int64_t>(i)) % static_cast<int64_t>(n)) / n;
            double position = whole + flatPerPressure * hz * drift[i] / kRate;
            position -= std::floor(position);
            const double b = 0.5 + 0.5 * pressure[i];
            const double v = lookUp(soft, position) * (1.0 - b) + lookUp(hard, position) * b;
            out[i] += reed.level * (1.0 + 0.12 * pressure[i]) * v;
            if (r == 0)
                firstFlow[i] = std::fabs(v);
        }
    }
    // The box: a wooden chamber with a few broad resonances.
    std::vector<double> body = out;
    Biquad low = Biquad::resonance(310.0, 3.0, 0.5), mid = Biquad::resonance(900.0, 4.0, 0.35),
           high = Biquad::resonance(2400.0, 3.0, 0.25);
    std::vector<double> a = out, b = out, c = out;
    filterRound(a, low);
    filterRound(b, mid);
    filterRound(c, high);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = 0.6 * body[i] + a[i] + b[i] + c[i];
    // Breath: air hissing past the tongues, pulsing with the first reed's flow and
    // swelling with the bellows.
    Random random(d.seed);
    std::vector<double> breath(n);
    for (double& v : breath)
        v = random.uniform();
    Biquad hiss = Biquad::bandPass(2200.0, 0.5), soften = Biquad::lowPass(6000.0, 0.7);
    filterRound(breath, hiss);
    filterRound(breath, soften);
    double reedPeak = 0.0, flowPeak = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        reedPeak = std::fmax(reedPeak, std::fabs(out[i]));
        flowPeak = std::fmax(flowPeak, firstFlow[i]);
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] += reedPeak * 0.006 * (1.0 + 0.5 * pressure[i]) *
                  (0.5 + 0.5 * firstFlow[i] / flowPeak) * breath[i];
    return out;
}

} // namespace

std::vector<std::string> shrutiDroneNames()
{
    std::vector<std::string> names;
    for (const Drone& d : kDrones)
        names.push_back(d.name);
    return names;
}

bool renderShrutiDrone(const std::string& name, Sound& out)
{
    for (const Drone& d : kDrones)
        if (name == d.name)
        {
            out = monoSound(render(d), 0.6);
            return true;
        }
    return false;
}

} // namespace sounds
