#include "Strike.h"

#include <cmath>

#include "../Biquad.h"
#include "../Random.h"
#include "../Sound.h"

namespace sounds
{

namespace
{

// One sounding line of a strike: a mode, or a harmonic group of modes merged.
struct Partial
{
    double ratio, hz, amplitude, sigma;
    double weight; // the members' summed energies, which weigh their decay rates
    double energy; // the members' share of the tension the strike adds
};

std::vector<Partial> partials(const Strike& s)
{
    const DrumHead& head = *s.head;
    const double ln1000 = std::log(1000.0);
    std::vector<Partial> out;
    for (int k = 0; k < head.modeCount; ++k)
    {
        const Mode& mode = head.modes[k];
        // The members of a harmonic group share one frequency; the pair of a mode
        // elsewhere is split by a few cents and beats gently.
        const bool harmonic = head.harmonicGroups && mode.ratio == std::floor(mode.ratio);
        for (int orientation = 0; orientation < (mode.m == 0 ? 1 : 2); ++orientation)
        {
            const bool sine = orientation == 1;
            const double split = mode.m == 0 || harmonic ? 1.0 : (sine ? 0.9985 : 1.0015);
            const double hz = head.pitch * mode.ratio * split;
            const double w = 2.0 * kPi * hz;
            // The contact's force reaches the modes below about 1 / (2 pi contact) whole
            // and those above it less and less: a shorter contact rings brighter.
            const double wt = w * s.contact;
            const double excited = modeShape(mode, s.at, sine) / (1.0 + wt * wt);
            const double amplitude = s.velocity * excited * radiation(mode.m, hz, head.radius) *
                                     (w / (2.0 * kPi * head.pitch));
            double sigma = ln1000 / mode.t60;
            for (const Finger& f : s.fingers)
            {
                const double under = modeShape(mode, f.at, sine);
                sigma += f.damping * under * under;
            }
            if (s.closedT60 > 0.0)
                sigma = std::fmax(sigma, ln1000 / s.closedT60);
            // Members of one group sound as one mode: their amplitudes add and the
            // group decays at their rates weighed by their energies, a single
            // exponential that cannot dip as two could.
            Partial* group = nullptr;
            for (Partial& p : out)
                if (harmonic && p.ratio == mode.ratio)
                    group = &p;
            if (group == nullptr)
            {
                out.push_back({harmonic ? mode.ratio : 0.0, hz, 0.0, 0.0, 0.0, 0.0});
                group = &out.back();
            }
            const double weight = amplitude * amplitude + 1e-60;
            group->sigma =
                (group->sigma * group->weight + sigma * weight) / (group->weight + weight);
            group->weight += weight;
            group->amplitude += amplitude;
            // A mode stretches the head as the square of its slope, whatever its
            // frequency: the displacement falls as 1 / w where the wavenumber rises as w.
            group->energy += excited * excited;
        }
    }
    return out;
}

// The time the head's motion has advanced by each sample: its pitch rises with the
// tension the strike adds, which relaxes as the modes' energy dies, and with the hand.
std::vector<double> pitchedTime(const Strike& s, const std::vector<Partial>& lines, std::size_t n)
{
    double total = 0.0;
    for (const Partial& p : lines)
        total += p.energy;
    const double cents = total > 0.0 ? s.head->tensionCents * s.velocity * s.velocity / total : 0.0;
    std::vector<double> left, steps; // each line's energy, and its fall over a sample
    for (const Partial& p : lines)
    {
        left.push_back(p.energy);
        steps.push_back(std::exp(-2.0 * p.sigma / kRate));
    }
    std::vector<double> time(n);
    double elapsed = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        double energy = 0.0;
        for (std::size_t k = 0; k < left.size(); ++k)
        {
            energy += left[k];
            left[k] *= steps[k];
        }
        double rise = s.tightenedCents + cents * energy;
        if (s.heelCents != nullptr)
            rise += s.heelCents(static_cast<double>(i) / kRate);
        time[i] = elapsed;
        elapsed += std::exp2(rise / 1200.0) / kRate;
    }
    return time;
}

} // namespace

std::vector<double> renderStrike(const Strike& s)
{
    const std::size_t n = static_cast<std::size_t>(s.seconds * kRate);
    std::vector<double> out(n, 0.0);
    const std::vector<Partial> lines = partials(s);
    const std::vector<double> time = pitchedTime(s, lines, n);
    for (const Partial& p : lines)
    {
        const double w = 2.0 * kPi * p.hz;
        const double step = std::exp(-p.sigma / kRate);
        double decay = p.amplitude;
        for (std::size_t i = 0; i < n; ++i)
        {
            out[i] += decay * std::sin(w * time[i]);
            decay *= step;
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

} // namespace sounds
