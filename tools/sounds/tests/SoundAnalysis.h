// Measurements the sound tests make on shipped sounds: spectra and their peaks,
// partial levels, level envelopes and band energy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace soundtest
{

struct LoadedSound
{
    double rate = 0.0;
    std::vector<std::vector<double>> channels; // empty when the file did not load

    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    // The channels' average.
    std::vector<double> mono() const;
};

// Reads the file through the plug-ins' own SPCMI reader.
LoadedSound loadSound(const std::string& path);
// Reads a WAVE file, such as a render of hostrun's.
LoadedSound loadWav(const std::string& path);

// Magnitudes of bins 0..size/2 of a Hann-windowed stretch of samples (zero-padded to
// size, a power of two), scaled so that a sine of amplitude a peaks near a.
std::vector<double> spectrum(const std::vector<double>& samples, std::size_t start,
                             std::size_t length, std::size_t size);

struct Peak
{
    double hz;
    double db;
};

// Local maxima between loHz and hiHz, refined by a parabola through the bin and its
// neighbours, strongest first.
std::vector<Peak> spectralPeaks(const std::vector<double>& magnitudes, double rate, double loHz,
                                double hiHz);

// The strongest level (dB) within hz +- halfWidth.
double levelNear(const std::vector<double>& magnitudes, double rate, double hz, double halfWidth);

// The largest magnitude (dB) of a stretch.
double peakDb(const std::vector<double>& samples, std::size_t start, std::size_t length);

// RMS level (dB) of windows of the given length, one every hop samples.
std::vector<double> envelopeDb(const std::vector<double>& samples, std::size_t window,
                               std::size_t hop);

// The share (dB) of a stretch's energy that lies above hz.
double shareAboveDb(const std::vector<double>& samples, double rate, std::size_t start,
                    std::size_t length, double hz);

double cents(double hz, double reference);

// The centre (Hz) of a stretch's power spectrum: the brighter the sound, the higher.
double centroidHz(const std::vector<double>& samples, double rate, std::size_t start,
                  std::size_t length);

// The correlation of two sounds over the shorter one's length, whatever their levels:
// 1 for one sound at two levels.
double correlation(const std::vector<double>& a, const std::vector<double>& b);

// The pitch (Hz) that harmonics 1 to `harmonics` of a stretch agree on, each found
// within 3% of its place above `nominal` and weighed by its level.
double pitchOf(const std::vector<double>& samples, double rate, std::size_t start,
               std::size_t length, double nominal, int harmonics = 4);

} // namespace soundtest
