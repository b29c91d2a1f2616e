#include "hwn/HWNI.h"

#include <cmath>

#include "platform/vector_ops.h"
#include "toolkit/MixingVectors.h"
#include "toolkit/PanTable.h"

HWNI::~HWNI()
{
    releaseTempBuffers();
}

void HWNI::releaseTempBuffers()
{
    releaseMixingVectors(tempBuffers);
}

void HWNI::setVectorSize(long n)
{
    vectorSize = replaceMixingVectors(tempBuffers, n) ? static_cast<int32_t>(n) : 0;
}

bool HWNI::setStereoPan(long range, long position)
{
    if (range <= 0)
        return false;
    routing.change([&](OutputRouting& r)
                   { applyStereoPan(range, position, r.monoGains, r.stereoMatrix); });
    return true;
}

void HWNI::setQuadPosition(float x, float y)
{
    // Speakers 1 to 4 at 135, 45, -135 and -45 degrees; a speaker at the point gets
    // 1, one at the centre's distance 1 - sqrt(1/2), one 2 or more away nothing.
    static const float angles[4] = {2.3561947f, 0.78539824f, -2.3561947f, -0.78539824f};
    float gains[4];
    for (int k = 0; k < 4; ++k)
    {
        const float dx = std::fabs(x - cosf(angles[k]));
        const float dy = std::fabs(y - sinf(angles[k]));
        const float d = sqrtf(dx * dx + dy * dy);
        const float g = 1.0f - sqrtf(d * 0.5f);
        gains[k] = g > 0.0f ? g : 0.0f; // NaN too
    }
    routing.change(
        [&](OutputRouting& r)
        {
            for (int k = 0; k < 4; ++k)
                r.channelGains[k] = gains[k];
        });
}

void HWNI::setChannelGain(long k, float g)
{
    if (k < 0 || k > 3)
        return;
    routing.change([&](OutputRouting& r) { r.channelGains[k] = g > 0.0f ? g : 0.0f; });
}

int32_t HWNI::inputCountOf(float sample)
{
    // Tested as a float first: NaN and values no integer holds give 0.
    return sample >= 1.0f && sample < 3.0f ? static_cast<int32_t>(sample) : 0;
}

void HWNI::process(const float* in1, const float* in2, float* const out[4])
{
    const OutputRouting& r = routing.take();
    const long n = vectorSize;
    const int32_t inputs = inputCount;
    if (blank || inputs == 0)
    {
        for (int k = 0; k < 4; ++k)
            platform::vclear(out[k], n);
        return;
    }
    if (outputMode != 2)
    {
        // The four speakers take the first input alone.
        for (int k = 0; k < 4; ++k)
        {
            platform::vsmul(in1, r.channelGains[k], out[k], n);
            platform::vbound(out[k], n);
        }
        return;
    }
    const float* m = r.stereoMatrix;
    if (inputs == 2 && in2 != nullptr)
    {
        platform::vsmul(in2, m[2], tempBuffers[0], n);
        platform::vsmul(in1, m[1], tempBuffers[1], n);
        platform::vsma(in1, m[0], tempBuffers[0], out[0], n);
        platform::vsma(in2, m[3], tempBuffers[1], out[1], n);
    }
    else if (inputs == 2)
    {
        // A second input without a connection is silence.
        platform::vsmul(in1, m[0], out[0], n);
        platform::vsmul(in1, m[1], out[1], n);
    }
    else
    {
        platform::vsmul(in1, r.monoGains[0], out[0], n);
        platform::vsmul(in1, r.monoGains[1], out[1], n);
    }
    // Gains bounded to 1000 still multiply along a chain of objects.
    platform::vbound(out[0], n);
    platform::vbound(out[1], n);
    platform::vclear(out[2], n);
    platform::vclear(out[3], n);
}
