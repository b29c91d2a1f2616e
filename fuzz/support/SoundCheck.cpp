#include "SoundCheck.h"

#include "Check.h"
#include "toolkit/BufferAudio.h"

namespace fuzzsupport
{

namespace
{

// Reads every sample, so that the sanitizer sees any that lie outside the array.
float sum(const float* samples, int frames)
{
    float total = 0.0f;
    for (int i = 0; i < frames; ++i)
        total += samples[i];
    return total;
}

} // namespace

void checkLoad(bool ok, const BufferAudio& b)
{
    FUZZ_CHECK(ok == b.loaded);
    if (!ok)
        return;
    FUZZ_CHECK(b.channels >= 1 || b.frames == 0); // an empty sound may declare no channels
    FUZZ_CHECK(b.frames >= 0 && b.frames <= b.capacity);
    FUZZ_CHECK(static_cast<long long>(b.sampleCount) ==
               static_cast<long long>(b.frames) * b.channels);
    FUZZ_CHECK(b.data != nullptr && b.mono == b.data && b.left == b.data);
    FUZZ_CHECK(b.right == (b.channels > 1 ? b.data + b.capacity : b.data));
    volatile float total = sum(b.left, b.frames) + sum(b.right, b.frames);
    (void)total;
}

} // namespace fuzzsupport
