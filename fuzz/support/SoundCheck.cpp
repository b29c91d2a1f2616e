#include "SoundCheck.h"

#include <algorithm>
#include <cmath>

#include "Check.h"
#include "toolkit/BufferAudio.h"

namespace fuzzsupport
{

namespace
{

// Reads every sample, so that the sanitizer sees any that lie outside the array: none
// may reach a player as NaN or infinite. The largest magnitude among them.
float largest(const float* samples, int frames)
{
    float most = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        FUZZ_CHECK(std::isfinite(samples[i]));
        most = std::max(most, std::fabs(samples[i]));
    }
    return most;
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
    const float peak = std::max(largest(b.left, b.frames), largest(b.right, b.frames));
    FUZZ_CHECK(b.peak == peak);
}

} // namespace fuzzsupport
