#include "zb/ClickEnvelope.h"

#include <algorithm>

void ClickEnvelope::build(int32_t sampleRate, int32_t topMs)
{
    const int64_t sr = std::max<int32_t>(sampleRate, 0);
    rise = static_cast<int32_t>(sr / 125);
    fall = static_cast<int32_t>(sr * 15 / 1000);
    top = std::min(sr * std::max<int32_t>(topMs, 0) / 1000, 60 * sr);
    riseStep = rise > 0 ? 1.0f / static_cast<float>(rise) : 0.0f;
    fallStep = fall > 0 ? 1.0f / static_cast<float>(fall) : 0.0f;
}

void ClickEnvelope::render(int64_t position, int64_t count, float* out) const
{
    // The rise starts at 0 and stops one step short of 1; the fall ends at 0.
    int64_t p = position;
    const int64_t end = position + count;
    for (; p < end && p < rise; ++p)
        *out++ = static_cast<float>(p) * riseStep;
    for (; p < end && p < rise + top; ++p)
        *out++ = 1.0f;
    for (const int64_t last = length() - 1; p < end; ++p)
        *out++ = static_cast<float>(last - p) * fallStep;
}
