#include "shruti/SustainLoop.h"

#include <algorithm>
#include <cmath>

#include "host/console.h"
#include "toolkit/BufferAudio.h"

namespace
{

void dropTail(BufferAudio* buffer, int32_t m)
{
    if (m > buffer->frames || m < 0)
    {
        error("Can't reduce buffer size to %d, actual size=%d\n", m, buffer->frames);
        return;
    }
    buffer->frames = m;
    buffer->sampleCount = m * buffer->channels;
}

} // namespace

bool makeSustainLoop(BufferAudio* buffer)
{
    if (buffer == nullptr || !buffer->loaded)
        return false;
    // Only a loop shortens a buffer below its capacity: such a buffer has been
    // looped already, and a second pass would wear the sound down.
    if (buffer->frames < buffer->capacity)
        return true;
    const int32_t n = buffer->frames;
    if (n < 128)
    {
        stderr_printf("ShrutiString.setStringFile has incorrect begin/end interval [%d,%d]. "
                      "Min length=128",
                      0, n - 1);
        return false;
    }

    // A NaN rate leaves n / 3: std::min keeps its first operand when they do not compare.
    const float fade =
        std::max(std::min(static_cast<float>(n / 3), 3.0f * buffer->sampleRate), 0.0f);
    const unsigned fadeLength = static_cast<unsigned>(fade);
    if (fadeLength > 0)
    {
        const double w = (1.0 / fadeLength) * (M_PI / 2.0);
        // The readers fill channels 0 and 1 only.
        const int32_t channels = std::min(buffer->channels, 2);
        for (int32_t c = 0; c < channels; ++c)
        {
            float* head = buffer->data + static_cast<size_t>(c) * buffer->capacity;
            const float* tail = head + (n - fadeLength);
            for (unsigned i = 0; i < fadeLength; ++i)
            {
                const double s = std::sin(static_cast<double>(i) * w);
                head[i] = static_cast<float>(head[i] * s + tail[i] * (1.0 - s));
            }
        }
    }

    dropTail(buffer, n - static_cast<int32_t>(fadeLength));
    return true;
}
