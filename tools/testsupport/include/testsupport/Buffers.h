// Sounds made in memory, for tests that hand a player its buffer directly.
#pragma once

#include <cstddef>
#include <memory>

#include "testsupport/SoundFiles.h"
#include "toolkit/BufferAudio.h"

namespace testsupport
{

// A loaded buffer of frames x channels, channel c's frame f holding sample(c, f).
std::unique_ptr<BufferAudio> makeBuffer(int frames, int channels, const SampleFunction& sample,
                                        float rate = 44100.0f);

// Whether skipped, n samples of one mix rendered with the players that mix only zeros
// skipped, match rendered, the same mix with every player rendered: the same bits,
// or, where rendered holds nothing but zeros, +0.0 throughout (a mix of zeros alone
// is silence, the one output bit skipping changes).
bool sameMix(const float* rendered, const float* skipped, std::size_t n);

} // namespace testsupport
