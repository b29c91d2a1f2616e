/*
 * Sums neighbouring tracks of a loop into the first of them, or copies one track onto another.
 * mixTracks checks the request, limits the count to what every track holds, and picks a routine by
 * the number of tracks from one of two tables. Each routine only fixes that number and passes on
 * to the shared plain or normalising loop. Those loops check nothing, so a direct caller must
 * ensure bound tracks and a count that fits. The first track is overwritten, so running the same
 * mix again starts from the mixed result.
 */
#include "looper/TrackMixer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "looper/Messages.h"
#include "looper/VindrasolBufferHandler.h"

namespace
{

constexpr int kMaxSpan = VindrasolBufferHandler::kTracks;

// Follows the slot's buffer unchecked: the track must be bound.
float* trackSamples(int loop, int track)
{
    return _bufferHandler->slot(loop, track)->buffer->b_samples;
}

int64_t samplesHeld(const t_buffer* buffer)
{
    return static_cast<int64_t>(buffer->b_frames) * buffer->b_nchans;
}

// The routines take an int count, so a larger one is capped instead of wrapping.
int clampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The requested frames as a sample count of the first track.
int64_t requestedSamples(int length, const t_buffer* first)
{
    // 500 frames asked of a stereo track of 300 give 600 samples. A negative length gives a
    // negative count, for which the loops do nothing.
    return static_cast<int64_t>(std::min(length, first->b_frames)) * first->b_nchans;
}

void plainMix(int loop, int firstTrack, int lastTrack, int n, float level, int count)
{
    // Only spans of two and three tracks are reported; longer ones are mixed without a message.
    if (n == 2)
        printMessage("Mix 2 tracks in loop %d[%d->%d], length=%d, level=%f\n", loop, firstTrack,
                     lastTrack, count, level);
    else if (n == 3)
        printMessage("Mix 3 tracks in loop %d[%d->%d], length=%d, level=%f\n", loop, firstTrack,
                     lastTrack, count, level);
    float* t[kMaxSpan];
    for (int k = 0; k < n; ++k)
        t[k] = trackSamples(loop, firstTrack + k);
    for (int i = 0; i < count; ++i)
    {
        // The sum is complete before the first track's sample is replaced: 0.4 and 0.2 at level
        // 0.5 leave 0.3.
        float sum = t[0][i];
        for (int k = 1; k < n; ++k)
            sum += t[k][i];
        t[0][i] = level * sum;
    }
}

float peakOf(const float* samples, int count)
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Compares magnitudes, so 0.2, -0.8, 0.5 give 0.8. A NaN fails both tests and leaves the
        // peak as it was.
        const float x = samples[i];
        if (x > peak)
            peak = x;
        else if (x < -peak)
            peak = -x;
    }
    return peak;
}

// 2 / peak scaled for a span of n tracks, each operation in single precision as the
// table of shares gives it; a silent track gets 0 and so adds nothing.
float normalisingFactor(float peak, int n)
{
    if (peak == 0.0f)
        return 0.0f;
    // A peak of 0.5 gives q = 4; in a span of four the factor is 1, and the track keeps its peak
    // of 0.5, which is 2/4.
    const float q = 2.0f / peak;
    switch (n)
    {
    // One track shares the factor of two, which brings its peak to 1 and not 2.
    case 1:
    case 2:
        return q * 0.5f;
    case 4:
        return q * 0.25f;
    case 8:
        return q * 0.125f;
    default:
        return q / static_cast<float>(n);
    }
}

void normalisingMix(int loop, int firstTrack, int n, int count)
{
    float* t[kMaxSpan];
    float f[kMaxSpan];
    for (int k = 0; k < n; ++k)
    {
        t[k] = trackSamples(loop, firstTrack + k);
        // All factors are found before the loop below changes the first track, and from the first
        // count samples only.
        f[k] = normalisingFactor(peakOf(t[k], count), n);
    }
    if (n == 1)
        printMessage("Mix 1 tracks with normalization in loop %d:%d, length=%d, n0=%f\n", loop,
                     firstTrack, count, f[0]);
    else if (n == 2)
        printMessage("Mix 2 tracks with normalization in loop %d:%d, length=%d, n0=%f n1=%f\n",
                     loop, firstTrack, count, f[0], f[1]);
    else if (n == 3)
        printMessage(
            "Mix 3 tracks with normalization in loop %d:%d, length=%d, n0=%f n1=%f n2=%f\n", loop,
            firstTrack, count, f[0], f[1], f[2]);
    for (int i = 0; i < count; ++i)
    {
        // Two tracks with peaks 0.5 and 0.25 get factors 2 and 4, so each reaches 1; where both
        // peaks coincide the sum is 2.
        float sum = f[0] * t[0][i];
        for (int k = 1; k < n; ++k)
            sum += f[k] * t[k][i];
        t[0][i] = sum;
    }
}

using PlainRoutine = void (*)(int, int, int, float, int);
using NormalisingRoutine = void (*)(int, int, int);

// Indexed by the number of tracks in the span.
constexpr PlainRoutine kPlainRoutines[kMaxSpan + 1] = {nullptr,   nullptr,   mixTrack2, mixTrack3,
                                                       mixTrack4, mixTrack5, mixTrack6, mixTrack7,
                                                       mixTrack8, mixTrack9, mixTrack10};
// Entry 1 is filled here, as normalising a single track does change it; the plain table has null
// there, so it must not be called for one track.
constexpr NormalisingRoutine kNormalisingRoutines[kMaxSpan + 1] = {
    nullptr,     mixTrack1_N, mixTrack2_N, mixTrack3_N, mixTrack4_N, mixTrack5_N,
    mixTrack6_N, mixTrack7_N, mixTrack8_N, mixTrack9_N, mixTrack10_N};

bool checkLoop(int loop)
{
    if (VindrasolBufferHandler::isLoop(loop))
        return true;
    printMessage("ERROR : %s: incorrect parameter loop=%d\n", "mix:loopSource", loop);
    return false;
}

// label names the parameter in the message, so that one check serves several.
bool checkTrack(const char* label, int track)
{
    if (VindrasolBufferHandler::isTrack(track))
        return true;
    printMessage("ERROR : %s: incorrect parameter track=%d\n", label, track);
    return false;
}

} // namespace

void TrackMixer::mixTracks(int loop, int firstTrack, int lastTrack, float level, int length,
                           bool normalize)
{
    if (_bufferHandler == nullptr)
    {
        printMessage("No buffer handler for TrackMixer");
        return;
    }
    if (!checkLoop(loop) || !checkTrack("mix:firstTrack", firstTrack) ||
        !checkTrack("mix:lastTrack", lastTrack))
        return;
    const t_buffer* first = _bufferHandler->slot(loop, firstTrack)->withSamples();
    bool bound = first != nullptr;
    // A reversed span skips this loop and the next, so only its first track is checked before it
    // is turned away below.
    for (int track = firstTrack + 1; track <= lastTrack; ++track)
        bound = bound && _bufferHandler->slot(loop, track)->withSamples() != nullptr;
    if (!bound)
    {
        printMessage("ERROR : Buffers not initialized! Operation cancelled");
        return;
    }
    // Every track of the span must hold the count, not only the first.
    int64_t count = requestedSamples(length, first);
    // The limit is in samples, whatever the channels: a first track of 2000 samples and another of
    // 1500 give 1500.
    for (int track = firstTrack + 1; track <= lastTrack; ++track)
        count = std::min(count, samplesHeld(_bufferHandler->slot(loop, track)->buffer));
    // This must come before the tables are used: a reversed span would give an index of 0 or less.
    if (lastTrack < firstTrack)
    {
        printMessage("Nothing mixed, because of parameters loop=%d firstTrack=%d lastTrack=%d",
                     loop, firstTrack, lastTrack);
        return;
    }
    // Both ends count: tracks 2 to 4 are 3 tracks.
    const int n = lastTrack - firstTrack + 1;
    // One track without normalize is left untouched, and level is not applied to it. With
    // normalize, level is ignored.
    if (normalize)
        kNormalisingRoutines[n](loop, firstTrack, clampToInt(count));
    else if (n >= 2)
        kPlainRoutines[n](loop, firstTrack, lastTrack, level, clampToInt(count));
}

void TrackMixer::copyFromTo(int loop, int ori, int dest, int length)
{
    if (_bufferHandler == nullptr)
    {
        printMessage("No buffer handler for TrackMixer");
        return;
    }
    if (!checkLoop(loop) || !checkTrack("mix:ori", ori) || !checkTrack("mix:dest", dest))
        return;
    const t_buffer* source = _bufferHandler->slot(loop, ori)->withSamples();
    t_buffer* destination = _bufferHandler->slot(loop, dest)->withSamples();
    if (source == nullptr || destination == nullptr)
    {
        printMessage("ERROR : Buffers not initialized! Operation cancelled");
        return;
    }
    // Samples are copied as they lie, with no conversion between channel layouts: 100 stereo
    // frames are 200 samples, and a destination holding 150 takes the first 150.
    const int64_t count = std::min(requestedSamples(length, source), samplesHeld(destination));
    // A negative count would turn into a huge size. memmove also allows both slots to share one
    // buffer, as when ori equals dest.
    if (count > 0)
        std::memmove(destination->b_samples, source->b_samples,
                     static_cast<size_t>(count) * sizeof(float));
}

// In this family the fixed number decides how many tracks are read; lastTrack serves only the
// message and should agree with it.
void mixTrack2(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 2, level, length);
}
void mixTrack3(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 3, level, length);
}
void mixTrack4(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 4, level, length);
}
void mixTrack5(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 5, level, length);
}
void mixTrack6(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 6, level, length);
}
void mixTrack7(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 7, level, length);
}
void mixTrack8(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 8, level, length);
}
void mixTrack9(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 9, level, length);
}
// Ten tracks fill both the loop and the local array, so firstTrack can only be 0.
void mixTrack10(int loop, int firstTrack, int lastTrack, float level, int length)
{
    plainMix(loop, firstTrack, lastTrack, 10, level, length);
}

// This family needs no lastTrack: the span follows from firstTrack and the fixed number.
void mixTrack1_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 1, length);
}
void mixTrack2_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 2, length);
}
void mixTrack3_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 3, length);
}
void mixTrack4_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 4, length);
}
void mixTrack5_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 5, length);
}
void mixTrack6_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 6, length);
}
void mixTrack7_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 7, length);
}
void mixTrack8_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 8, length);
}
void mixTrack9_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 9, length);
}
// As in the plain mix of ten, only firstTrack 0 keeps the span inside the loop.
void mixTrack10_N(int loop, int firstTrack, int length)
{
    normalisingMix(loop, firstTrack, 10, length);
}
