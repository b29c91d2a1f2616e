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
    double weight; // the members' summed magnitudes, which weigh their decay rates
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
            // A short contact filters the strike: the softer the finger, the duller.
            const double wt = w * s.contact;
            const double amplitude = modeShape(mode, s.at, sine) *
                                     radiation(mode.m, hz, head.radius) *
                                     (w / (2.0 * kPi * head.pitch)) / (1.0 + wt * wt);
            double sigma = ln1000 / mode.t60;
            for (const Finger& f : s.fingers)
            {
                const double under = modeShape(mode, f.at, sine);
                sigma += f.damping * under * under;
            }
            if (s.closedT60 > 0.0)
                sigma = std::fmax(sigma, ln1000 / s.closedT60);
            // Members of one group sound as one mode: their amplitudes add and the
            // group decays at their rates weighed by their sizes, a single exponential
            // that cannot dip as two could.
            Partial* group = nullptr;
            for (Partial& p : out)
                if (harmonic && p.ratio == mode.ratio)
                    group = &p;
            if (group == nullptr)
            {
                out.push_back({harmonic ? mode.ratio : 0.0, hz, 0.0, 0.0, 0.0});
                group = &out.back();
            }
            const double weight = std::fabs(amplitude) + 1e-30;
            group->sigma =
                (group->sigma * group->weight + sigma * weight) / (group->weight + weight);
            group->weight += weight;
            group->amplitude += amplitude;
        }
    }
    return out;
}

} // namespace

std::vector<double> renderStrike(const Strike& s)
{
    const std::size_t n = static_cast<std::size_t>(s.seconds * kRate);
    std::vector<double> out(n, 0.0);
    for (const Partial& p : partials(s))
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

} // namespace sounds
