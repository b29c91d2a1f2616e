#include "Sound.h"

#include "sounds/SpcmiWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sounds
{

namespace
{

double largestMagnitude(const std::vector<double>& samples)
{
    double m = 0.0;
    for (double v : samples)
        m = std::max(m, std::fabs(v));
    return m;
}

std::vector<float> scaled(const std::vector<double>& samples, double gain)
{
    std::vector<float> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i] * gain);
    return out;
}

} // namespace

Sound monoSound(const std::vector<double>& samples, double peak)
{
    const double m = largestMagnitude(samples);
    return Sound{scaled(samples, m > 0.0 ? peak / m : 0.0), {}};
}

Sound stereoSound(const std::vector<double>& left, const std::vector<double>& right, double peak)
{
    const double m = std::max(largestMagnitude(left), largestMagnitude(right));
    const double gain = m > 0.0 ? peak / m : 0.0;
    return Sound{scaled(left, gain), scaled(right, gain)};
}

bool writeSpcmi(const std::string& path, const std::string& name, const Sound& sound)
{
    if (writeSpcmi(path, name, static_cast<float>(kRate), sound.left, sound.right))
        return true;
    std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
    return false;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace sounds
