// Sounds made in memory, for tests that hand a player its buffer directly.
#pragma once

#include <memory>

#include "testsupport/SoundFiles.h"
#include "toolkit/BufferAudio.h"

namespace testsupport
{

// A loaded buffer of frames x channels, channel c's frame f holding sample(c, f).
std::unique_ptr<BufferAudio> makeBuffer(int frames, int channels, const SampleFunction& sample,
                                        float rate = 44100.0f);

} // namespace testsupport
