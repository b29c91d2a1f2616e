// Small sound files for the tests, in each format the instruments read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

// The value of a channel's frame, from -1 to 1.
using SampleFunction = std::function<float(int channel, int frame)>;

// 16-bit PCM; a sample v is stored as v x 32768, limited to the 16-bit range.
// False when the file cannot be written.
bool writeWave(const std::string& path, int frames, int channels, const SampleFunction& sample,
               int rate = 44100);
bool writeAiff(const std::string& path, int frames, int channels, const SampleFunction& sample,
               int rate = 44100);
// 32-bit float frames: left alone, or left and right for a stereo file.
bool writeSpcmi(const std::string& path, const std::vector<float>& left,
                const std::vector<float>& right = {}, float rate = 44100.0f);

// Every frame of every channel at value.
SampleFunction steady(float value);

// n frames of one value.
std::vector<float> constant(std::size_t n, float value);
// n frames of 0, 1, 2, ...
std::vector<float> ramp(std::size_t n);

} // namespace testsupport
