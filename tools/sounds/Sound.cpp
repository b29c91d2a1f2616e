#include "Sound.h"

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
    const bool stereo = !sound.right.empty();
    const std::size_t frames = sound.left.size();
    char header[160];
    // The header names its own length: format it until that length settles.
    int start = 0, length = -1;
    while (length != start)
    {
        start = length < 0 ? 0 : length;
        length = std::snprintf(header, sizeof header,
                               "ver=1,ch=%d,bps=4,sr=%d,frames=%zu,dataStart=%d,name=%s\n",
                               stereo ? 2 : 1, kRate, frames, start, name.c_str());
    }
    std::vector<float> interleaved;
    if (stereo)
    {
        interleaved.resize(2 * frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            interleaved[2 * i] = sound.left[i];
            interleaved[2 * i + 1] = sound.right[i];
        }
    }
    const std::vector<float>& data = stereo ? interleaved : sound.left;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(header, 1, static_cast<std::size_t>(start), f) ==
                  static_cast<std::size_t>(start) &&
              std::fwrite(data.data(), sizeof(float), data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
    return ok;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace sounds
