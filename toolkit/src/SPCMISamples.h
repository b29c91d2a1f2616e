// The SPCMI reader's sample conversions, from a chunk of native-order frames of bps
// bytes a sample (2 and 3: integers, 4: floats). A file of their own, so that the fuzz
// builds can leave the comparisons of their per-sample loops untraced.
#pragma once

#include <cstdint>

namespace spcmi
{

// Each returns how many float samples were NaN or infinite: they become 0, so that no
// player ever reads them. The largest magnitude of what they write goes into most
// (BufferAudio::largestMagnitude), so that a load reads its samples once.
int32_t convertMono(const unsigned char* p, int32_t bps, int32_t n, float* out, int32_t& most);
// Frames of two interleaved samples, the first to first and the second to second.
int32_t convertStereo(const unsigned char* p, int32_t bps, int32_t n, float* first, float* second,
                      int32_t& most);

} // namespace spcmi
