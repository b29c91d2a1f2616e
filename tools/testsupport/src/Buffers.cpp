#include "testsupport/Buffers.h"

#include <cstdint>
#include <cstring>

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

bool sameMix(const float* rendered, const float* skipped, std::size_t n)
{
    if (std::memcmp(rendered, skipped, n * sizeof(float)) == 0)
        return true;
    for (std::size_t k = 0; k < n; ++k)
    {
        uint32_t bits;
        std::memcpy(&bits, skipped + k, sizeof bits);
        if (rendered[k] != 0.0f || bits != 0)
            return false;
    }
    return true;
}

} // namespace testsupport
