// Writes sounds in the SPCMI format: the one-line header, then 32-bit float frames
// (interleaved when stereo) in the machine's byte order. The build-time sound tool
// and the tests' fixtures write their files through it.
#pragma once

#include <string>
#include <vector>

namespace sounds
{

// Writes left (and right, when it is not empty: a stereo file of left's length) as a
// sound called name at rate Hz. False when the file cannot be written whole.
bool writeSpcmi(const std::string& path, const std::string& name, float rate,
                const std::vector<float>& left, const std::vector<float>& right = {});

} // namespace sounds
