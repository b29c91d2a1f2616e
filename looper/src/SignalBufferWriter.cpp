/*
 * Blends incoming signal blocks into tracks in place, and stamps a sample rate on the tracks. The
 * member mixToBuffer finds the track and cuts the block to the shortest signal, then passes it to
 * one of two free overloads, with or without a fade. These cut it again to the room left in the
 * track before running the sample loop. They use the target unchecked, so a direct caller must
 * pass a bound slot that holds samples.
 */
#include "looper/SignalBufferWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/scheduler.h"
#include "looper/Messages.h"
#include "looper/VindrasolBufferHandler.h"

namespace
{

// Frames of a block of nSignals samples each that fit in the buffer from frame bufferPos.
int framesThatFit(const t_buffer* buffer, int bufferPos, int nSignals, int count)
{
    // Room is counted in samples and then shared among the signals: a stereo track of 1000 frames
    // entered at 990 has 20 samples left, so 10 frames for two signals. nSignals must not be 0.
    const int64_t held = static_cast<int64_t>(buffer->b_frames) * buffer->b_nchans;
    const int64_t room = held - static_cast<int64_t>(bufferPos) * buffer->b_nchans;
    if (room <= 0 || count <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(count, room / nSignals));
}

float* firstSample(const t_buffer* buffer, int bufferPos)
{
    // Checks no bounds, so it is called only after framesThatFit has found room.
    return buffer->b_samples + static_cast<int64_t>(bufferPos) * buffer->b_nchans;
}

} // namespace

void mixToBuffer(float keep, float gain, int nSignals, float** signals, int srcOffset, int count,
                 const BufferHandler* target, int bufferPos, int fadeMode, float fadeLength,
                 int fadeGuard, float fadePos, float fadeEnd)
{
    if (nSignals != 1 && nSignals != 2)
    {
        printMessage("Only one or two channels for the SignalBufferWriter at the moment");
        return;
    }
    if (bufferPos < 0 || srcOffset < 0)
        return;
    count = framesThatFit(target->buffer, bufferPos, nSignals, count);
    if (count == 0)
        return;
    float* dst = firstSample(target->buffer, bufferPos);
    const float* s0 = signals[0] + srcOffset;
    const float* s1 = nSignals == 2 ? signals[1] + srcOffset : nullptr;
    // A fade of no length has no fade frames: dividing by it would spoil the track.
    const bool fades = fadeLength > 0.0f;
    // Both positions are moved up by one, so the first fade frame already has some weight: from
    // fadePos 0 to fadeEnd 3 with length 4, the shares are 0.25, 0.5, 0.75 and 1.
    float p = fadePos + 1.0f;
    const float e = fadeEnd + 1.0f;
    for (int i = 0; i < count; ++i)
    {
        float a = keep;
        float w = gain;
        // The guard keeps the fade away from the end of the shortened block: with 64 frames and a
        // guard of 4, the last 3 are mixed plainly. p advances only on faded frames.
        if (fades && p <= e && count - i >= fadeGuard)
        {
            const float q = p / fadeLength;
            // During the fade the old sample gets what the signal leaves, and keep is not used:
            // with gain 1 and q 0.25, fading in weighs the signal 0.25 and the track 0.75, fading
            // out the reverse.
            w = fadeMode == 1 ? gain * q : gain * (1.0f - q);
            a = 1.0f - w;
            p = p + 1.0f;
        }
        if (s1 == nullptr)
        {
            dst[i] = a * dst[i] + w * s0[i];
        }
        else
        {
            // The track interleaves its two channels, while each signal has an array of its own.
            dst[2 * i] = a * dst[2 * i] + w * s0[i];
            dst[2 * i + 1] = a * dst[2 * i + 1] + w * s1[i];
        }
    }
}

void mixToBuffer(float keep, float gain, int nSignals, float** signals, int srcOffset, int count,
                 const BufferHandler* target, int bufferPos)
{
    // Unlike the fading overload, this one refuses a wrong number of signals without a message.
    if ((nSignals != 1 && nSignals != 2) || bufferPos < 0 || srcOffset < 0)
        return;
    count = framesThatFit(target->buffer, bufferPos, nSignals, count);
    if (count == 0)
        return;
    float* dst = firstSample(target->buffer, bufferPos);
    const float* s0 = signals[0] + srcOffset;
    if (nSignals == 1)
    {
        for (int i = 0; i < count; ++i)
            dst[i] = keep * dst[i] + gain * s0[i];
        return;
    }
    const float* s1 = signals[1] + srcOffset;
    for (int i = 0; i < count; ++i)
    {
        dst[2 * i] = keep * dst[2 * i] + gain * s0[i];
        dst[2 * i + 1] = keep * dst[2 * i + 1] + gain * s1[i];
    }
}

void SignalBufferWriter::setSampleRate(float sampleRate)
{
    // Both messages appear even when the rate is then refused.
    printMessage("SignalBufferWriter sampleRate=%f\n", sampleRate);
    printMessage("Sample rate changed for Vindrasol buffers:%f\n", sampleRate);
    // A rate of 0, below 0, not a number or too small to invert would leave the host an
    // unusable reciprocal.
    const float reciprocal = 1.0f / sampleRate;
    if (_bufferHandler == nullptr ||
        !(std::isfinite(sampleRate) && sampleRate > 0.0f && std::isfinite(reciprocal)))
        return;
    for (int loop = 0; loop < VindrasolBufferHandler::kLoops; ++loop)
    {
        for (int track = 0; track < VindrasolBufferHandler::kTracks; ++track)
        {
            // Asking for a slot binds the bank if that has not happened yet; tracks without
            // samples are passed over.
            t_buffer* buffer = _bufferHandler->slot(loop, track)->withSamples();
            if (buffer == nullptr)
                continue;
            buffer->b_sr = sampleRate;
            buffer->b_1oversr = reciprocal;
            // Samples per millisecond: 44100 gives 44.1.
            buffer->b_msr = sampleRate * 0.001f;
        }
    }
}

void SignalBufferWriter::mixToBuffer(float keep, float gain, int nSignals, float** signals,
                                     const int* signalLengths, int srcOffset, int count, int loop,
                                     int track, int bufferPos, int fadeMode, int fadeLength,
                                     int fadeGuard, int fadePos, int fadeEnd)
{
    BufferHandler* target = VindrasolBufferHandler::boundSlot(_bufferHandler, loop, track);
    if (target == nullptr)
        return;
    // The block must lie inside every signal as well as inside the track.
    if (srcOffset < 0)
        count = 0;
    // A signal of 64 samples read from offset 48 leaves 16. A count that falls to 0 or below ends
    // the loop, and the overloads then mix nothing.
    for (int i = 0; i < nSignals && count > 0; ++i)
        count = std::min(count, signalLengths[i] - srcOffset);
    // The leading :: is needed: inside the class the plain name would find only this member, not
    // the free overloads.
    if (fadeMode == 0)
        ::mixToBuffer(keep, gain, nSignals, signals, srcOffset, count, target, bufferPos);
    else
        ::mixToBuffer(keep, gain, nSignals, signals, srcOffset, count, target, bufferPos, fadeMode,
                      static_cast<float>(fadeLength), fadeGuard, static_cast<float>(fadePos),
                      static_cast<float>(fadeEnd));
    // Runs after either branch, so a block cut down to nothing stamps the track too.
    target->buffer->b_modtime = static_cast<int32_t>(gettime());
}
