// make-sounds: synthesises the sounds the instruments ship, deterministically.
//
//   make-sounds KIND DIR [NAME...]   writes DIR/NAME.spcmi for each NAME (all of KIND
//                                    when none is named)
//
// KIND is tampura (plucked strings), shruti (reed drones that loop seamlessly) or
// tabla (the strokes of both drums). Files are SPCMI, 32-bit float samples, 44.1 kHz.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Sound.h"
#include "TablaStrokes.h"

namespace
{

using sounds::kPi;
using sounds::kRate;

void normalise(std::vector<double>& s, double peak)
{
    double m = 0.0;
    for (double v : s)
        m = std::fmax(m, std::fabs(v));
    if (m > 0.0)
        for (double& v : s)
            v *= peak / m;
}

std::vector<float> to_float(const std::vector<double>& s)
{
    return std::vector<float>(s.begin(), s.end());
}

// A plucked string: decaying harmonics, the higher ones dying sooner, with the
// bridge's buzz sweeping a band of harmonics up and slowly back down.
std::vector<float> tampura_pluck(double f0, double seconds, double decay)
{
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    std::vector<double> out(n, 0.0);
    const double inharmonicity = 4e-6;
    const double attack = 0.006 * kRate;
    const double release = 0.25 * kRate;
    for (int k = 1; k * f0 < 15000.0; ++k)
    {
        const double f = k * f0 * std::sqrt(1.0 + inharmonicity * k * k);
        const double amplitude = 1.0 / std::pow(k, 0.75);
        const double tau = decay / (1.0 + 0.035 * std::pow(k, 1.15));
        // Rotating phasor: one complex multiply per sample.
        const double w = 2.0 * kPi * f / kRate;
        const double cw = std::cos(w), sw = std::sin(w);
        double c = std::cos(0.37 * k * k), s = std::sin(0.37 * k * k);
        const double per_sample = std::exp(-1.0 / (tau * kRate));
        double envelope = amplitude;
        // The buzz and shimmer move slowly: computed every kBlock samples.
        constexpr std::size_t kBlock = 32;
        double gain = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (i % kBlock == 0)
            {
                const double t = static_cast<double>(i) / kRate;
                const double centre = 5.0 + 22.0 * (1.0 - std::exp(-t / 0.9)) * std::exp(-t / 5.0);
                const double d = (k - centre) / 4.5;
                const double buzz = 1.0 + 2.5 * std::exp(-d * d) * (1.0 - std::exp(-t / 0.15));
                gain = buzz * (1.0 + 0.08 * std::sin(2.0 * kPi * 0.6 * t + k));
            }
            out[i] += envelope * gain * s;
            const double c2 = c * cw - s * sw;
            s = s * cw + c * sw;
            c = c2;
            envelope *= per_sample;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        const double fromEnd = static_cast<double>(n - 1 - i);
        if (i < attack)
            out[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / attack);
        if (fromEnd < release)
            out[i] *= 0.5 - 0.5 * std::cos(kPi * fromEnd / release);
    }
    normalise(out, 0.7);
    return to_float(out);
}

// Two reeds a quarter hertz apart, with a gentle bellows swell. Every partial and
// the swell complete whole cycles in the loop, so the file loops without a seam.
std::vector<float> shruti_reeds(double f0, int loop_seconds)
{
    const int64_t length = static_cast<int64_t>(loop_seconds) * kRate;
    const int64_t cycles = std::llround(f0 * loop_seconds); // fundamental cycles per loop
    std::vector<double> out(static_cast<std::size_t>(length), 0.0);
    struct Reed
    {
        int64_t cycles;
        double level;
        double rolloff; // the second reed is darker, so its beats stay gentle
    } reeds[] = {{cycles, 1.0, 0.9}, {cycles + 1, 0.55, 1.2}};
    for (const Reed& reed : reeds)
    {
        const double fundamental = static_cast<double>(reed.cycles) / loop_seconds;
        for (int k = 1; k * fundamental < 12000.0; ++k)
        {
            const double f = k * fundamental;
            // Bright reed spectrum with two soft formants.
            const double d1 = (f - 1100.0) / 500.0, d2 = (f - 2600.0) / 700.0;
            const double amplitude = reed.level / std::pow(k, reed.rolloff) *
                                     (1.0 + 1.5 * std::exp(-d1 * d1) + 0.8 * std::exp(-d2 * d2));
            const int64_t step = k * reed.cycles;
            const double phase = 0.61 * k * k;
            for (int64_t i = 0; i < length; ++i)
            {
                const int64_t index = (step * i) % length; // exact: the loop closes
                out[static_cast<std::size_t>(i)] +=
                    amplitude *
                    std::sin(2.0 * kPi * static_cast<double>(index) / static_cast<double>(length) +
                             phase);
            }
        }
    }
    const int swells = 5 * loop_seconds / 4; // 1.25 Hz
    for (int64_t i = 0; i < length; ++i)
        out[static_cast<std::size_t>(i)] *=
            1.0 + 0.05 * std::sin(2.0 * kPi * static_cast<double>(swells * i % length) /
                                  static_cast<double>(length));
    normalise(out, 0.6);
    return to_float(out);
}

struct Kind
{
    const char* name;
    std::vector<std::string> (*names)();
    bool (*render)(const std::string& name, sounds::Sound& out);
};

std::vector<std::string> tampuraNames()
{
    return {"tampura_middle", "tampura_low"};
}

bool renderTampura(const std::string& name, sounds::Sound& out)
{
    if (name == "tampura_middle")
        out = sounds::Sound{tampura_pluck(130.8128, 7.0, 3.2), {}};
    else if (name == "tampura_low")
        out = sounds::Sound{tampura_pluck(65.4064, 9.0, 4.5), {}};
    else
        return false;
    return true;
}

std::vector<std::string> shrutiNames()
{
    return {"shruti_middle", "shruti_low"};
}

bool renderShruti(const std::string& name, sounds::Sound& out)
{
    if (name == "shruti_middle")
        out = sounds::Sound{shruti_reeds(130.8128, 4), {}};
    else if (name == "shruti_low")
        out = sounds::Sound{shruti_reeds(65.4064, 4), {}};
    else
        return false;
    return true;
}

const Kind kKinds[] = {{"tampura", tampuraNames, renderTampura},
                       {"shruti", shrutiNames, renderShruti},
                       {"tabla", sounds::tablaStrokeNames, sounds::renderTablaStroke}};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: make-sounds tampura|shruti|tabla DIR [NAME...]\n");
        return 2;
    }
    const std::string dir = argv[2];
    for (const Kind& kind : kKinds)
    {
        if (kind.name != std::string(argv[1]))
            continue;
        std::vector<std::string> names(argv + 3, argv + argc);
        if (names.empty())
            names = kind.names();
        for (const std::string& name : names)
        {
            sounds::Sound sound;
            if (!kind.render(name, sound))
            {
                std::fprintf(stderr, "make-sounds: no %s sound named %s\n", kind.name,
                             name.c_str());
                return 2;
            }
            if (!sounds::writeSpcmi(dir + "/" + name + ".spcmi", name, sound))
                return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "make-sounds: unknown kind %s\n", argv[1]);
    return 2;
}
