#include "testsupport/Buffers.h"

namespace testsupport
{

std::unique_ptr<BufferAudio> makeBuffer(int frames, int channels, const SampleFunction& sample,
                                        float rate)
{
    auto b = std::make_unique<BufferAudio>("fixture", nullptr);
    b->setSize(channels, frames);
    b->allocate();
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            b->data[c * b->capacity + f] = sample(c, f);
    b->sampleRate = rate;
    b->measurePeak();
    b->loaded = true;
    return b;
}

} // namespace testsupport
