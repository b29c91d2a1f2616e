#include "SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include <sndfile.h>

#include "toolkit/BufferAudio.h"
#include "toolkit/SPCMIReader.h"

namespace soundtest
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

void fft(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

double db(double v)
{
    return 20.0 * std::log10(std::max(v, 1e-12));
}

} // namespace

std::vector<double> LoadedSound::mono() const
{
    std::vector<double> out(frames(), 0.0);
    for (const std::vector<double>& c : channels)
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += c[i] / static_cast<double>(channels.size());
    return out;
}

LoadedSound loadSound(const std::string& path)
{
    LoadedSound sound;
    BufferAudio buffer(nullptr, path.c_str());
    SPCMIReader reader(path.c_str());
    if (!reader.read(&buffer) || buffer.channels < 1)
        return sound;
    sound.rate = buffer.sampleRate;
    for (int c = 0; c < buffer.channels && c < 2; ++c)
    {
        const float* samples = buffer.data + static_cast<std::size_t>(c) * buffer.capacity;
        sound.channels.emplace_back(samples, samples + buffer.frames);
    }
    return sound;
}

LoadedSound loadWav(const std::string& path)
{
    LoadedSound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return sound;
    std::vector<double> frames(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    sound.rate = info.samplerate;
    sound.channels.assign(info.channels, std::vector<double>(static_cast<std::size_t>(read)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(read); ++i)
        for (int c = 0; c < info.channels; ++c)
            sound.channels[c][i] = frames[i * info.channels + c];
    return sound;
}

std::vector<double> spectrum(const std::vector<double>& samples, std::size_t start,
                             std::size_t length, std::size_t size)
{
    std::vector<std::complex<double>> x(size, 0.0);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < length && i < size && start + i < samples.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / length);
        x[i] = samples[start + i] * w;
        windowSum += w;
    }
    fft(x);
    std::vector<double> magnitudes(size / 2 + 1);
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = windowSum > 0.0 ? 2.0 * std::abs(x[k]) / windowSum : 0.0;
    return magnitudes;
}

std::vector<Peak> spectralPeaks(const std::vector<double>& magnitudes, double rate, double loHz,
                                double hiHz)
{
    const double binHz = rate / (2.0 * (magnitudes.size() - 1));
    std::vector<Peak> peaks;
    for (std::size_t k = 1; k + 1 < magnitudes.size(); ++k)
    {
        const double hz = k * binHz;
        if (hz < loHz || hz > hiHz || magnitudes[k] <= magnitudes[k - 1] ||
            magnitudes[k] < magnitudes[k + 1])
            continue;
        const double a = db(magnitudes[k - 1]), b = db(magnitudes[k]), c = db(magnitudes[k + 1]);
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        peaks.push_back({(k + offset) * binHz, b - 0.25 * (a - c) * offset});
    }
    std::sort(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) { return x.db > y.db; });
    return peaks;
}

double levelNear(const std::vector<double>& magnitudes, double rate, double hz, double halfWidth)
{
    const double binHz = rate / (2.0 * (magnitudes.size() - 1));
    const long lo = std::max(0L, std::lround((hz - halfWidth) / binHz));
    const long hi =
        std::min(static_cast<long>(magnitudes.size()) - 1, std::lround((hz + halfWidth) / binHz));
    double m = 0.0;
    for (long k = lo; k <= hi; ++k)
        m = std::max(m, magnitudes[static_cast<std::size_t>(k)]);
    return db(m);
}

double peakDb(const std::vector<double>& samples, std::size_t start, std::size_t length)
{
    double m = 0.0;
    for (std::size_t i = start; i < start + length && i < samples.size(); ++i)
        m = std::max(m, std::fabs(samples[i]));
    return db(m);
}

std::vector<double> envelopeDb(const std::vector<double>& samples, std::size_t window,
                               std::size_t hop)
{
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= samples.size(); start += hop)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += samples[i] * samples[i];
        levels.push_back(db(std::sqrt(sum / window)));
    }
    return levels;
}

double shareAboveDb(const std::vector<double>& samples, double rate, std::size_t start,
                    std::size_t length, double hz)
{
    std::size_t size = 1;
    while (size < length)
        size <<= 1;
    const std::vector<double> m = spectrum(samples, start, length, size);
    const double binHz = rate / size;
    double above = 0.0, all = 0.0;
    for (std::size_t k = 1; k < m.size(); ++k)
    {
        all += m[k] * m[k];
        if (k * binHz >= hz)
            above += m[k] * m[k];
    }
    return 10.0 * std::log10(std::max(above, 1e-30) / std::max(all, 1e-30));
}

double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

double centroidHz(const std::vector<double>& samples, double rate, std::size_t start,
                  std::size_t length)
{
    std::size_t size = 1;
    while (size < 4 * length)
        size <<= 1;
    const std::vector<double> m = spectrum(samples, start, length, size);
    double moment = 0.0, power = 0.0;
    for (std::size_t k = 1; k < m.size(); ++k)
    {
        moment += k * rate / size * m[k] * m[k];
        power += m[k] * m[k];
    }
    return power > 0.0 ? moment / power : 0.0;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

double pitchOf(const std::vector<double>& samples, double rate, std::size_t start,
               std::size_t length, double nominal, int harmonics)
{
    std::size_t size = 1;
    while (size < 4 * length)
        size <<= 1;
    const std::vector<double> m = spectrum(samples, start, length, size);
    double sum = 0.0, weights = 0.0;
    for (int k = 1; k <= harmonics; ++k)
    {
        const std::vector<Peak> peaks =
            spectralPeaks(m, rate, 0.97 * k * nominal, 1.03 * k * nominal);
        if (peaks.empty())
            continue;
        const double weight = std::pow(10.0, peaks[0].db / 20.0);
        sum += weight * peaks[0].hz / k;
        weights += weight;
    }
    return weights > 0.0 ? sum / weights : 0.0;
}

} // namespace soundtest
