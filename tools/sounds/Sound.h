// A synthesised sound: one or two channels of samples at the shipping rate.
#pragma once

#include <string>
#include <vector>

namespace sounds
{

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Sound
{
    std::vector<float> left;
    std::vector<float> right; // empty for a mono sound
};

// Mono sound from double samples scaled so that the largest magnitude is peak.
Sound monoSound(const std::vector<double>& samples, double peak);
// Stereo sound from two channels of equal length, both scaled by one factor.
Sound stereoSound(const std::vector<double>& left, const std::vector<double>& right, double peak);

// Writes the sound as SPCMI: one header line, then native-order 32-bit float frames.
bool writeSpcmi(const std::string& path, const std::string& name, const Sound& sound);

double decibels(double ratio);

} // namespace sounds
