/*
 * Scales part of a track in place by gains from a curve, in calls that continue one another: the
 * caller passes the returned position as the next fadePos. That position indexes the curve and
 * also offsets the frame within the track.
 */
#include "looper/FadePerformer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "looper/VindrasolBufferHandler.h"

int FadePerformer::performFade(int loop, int track, int channels, int count, int fadePos,
                               int bufferPos, const float* curve, int curveLength)
{
    // With a curve of 100 gains, fadePos 90 and count 20, 10 frames remain and 100 is returned.
    const int64_t limited = std::min<int64_t>(count, static_cast<int64_t>(curveLength) - fadePos);
    // A refused stretch still moves the caller on, as a faded one would.
    const int next = static_cast<int>(std::clamp<int64_t>(fadePos + limited, INT_MIN, INT_MAX));
    const BufferHandler* target = VindrasolBufferHandler::boundSlot(_bufferHandler, loop, track);
    if (target == nullptr || channels < 1 || channels > 4 || fadePos < 0 || limited <= 0)
        return next;
    const t_buffer* buffer = target->buffer;
    const int64_t firstFrame = static_cast<int64_t>(bufferPos) + fadePos;
    if (firstFrame < 0)
        return next;
    const int64_t first = firstFrame * buffer->b_nchans;
    const int64_t room = static_cast<int64_t>(buffer->b_frames) * buffer->b_nchans - first;
    if (room <= 0)
        return next;
    // room counts samples, so dividing by channels keeps the last whole frame inside the track.
    const int64_t frames = std::min(limited, room / channels);
    float* samples = buffer->b_samples + first;
    for (int64_t i = 0; i < frames; ++i)
    {
        const float g = curve[fadePos + i];
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] *= g;
    }
    return next;
}
