#include "toolkit/StringPlayer.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "KernelBatches.h"
#include "platform/vector_ops.h"
#include "toolkit/BufferAudio.h"

namespace
{

using kernels::Region;

int32_t toInt32(long v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The integer remainder of a position past the region end, as (int)position % e
// would give for every position a 32-bit integer holds.
double wrapIntoEnd(double position, int32_t e)
{
    if (e == 0 || !std::isfinite(position))
        return 0.0;
    return std::floor(std::fmod(position, static_cast<double>(e)));
}

// Takes a consistent view of the player's sound b and region and brings the
// position back into the region; false when there is nothing to read. Checked: b is
// known to be loaded with samples, of two channels when stereo.
template <bool Checked = false>
inline __attribute__((always_inline)) bool regionOf(StringPlayer& p, const BufferAudio* b,
                                                    bool stereo, Region& r)
{
    if (!Checked &&
        (!b || !b->loaded || !b->data || b->channels < 1 || (stereo && b->channels < 2)))
        return false;
    const int32_t start = p.regionStart;
    const int32_t end = p.regionEnd;
    r.ch0 = b->data;
    r.ch1 = stereo ? b->data + b->capacity : nullptr;
    r.rs = start < 0 ? 0 : start;
    r.re = end > b->frames ? b->frames : end;
    if (r.rs >= r.re)
        return false;

    const double position = p.position;
    double pos = position;
    if (!(pos >= 0.0))
        pos = r.rs;
    if (pos >= r.re)
        pos = wrapIntoEnd(pos, r.re);
    if (pos < r.rs)
        pos = r.rs;
    if (!(pos == position))
        p.position = pos;
    return true;
}

void silence(float* outL, float* outR, int from, int n)
{
    platform::vclear(outL + from, n - from);
    if (outR)
        platform::vclear(outR + from, n - from);
}

// The player's position and loop over region r, as the kernels step them.
kernels::Cursor cursorOf(const StringPlayer& p, const Region& r)
{
    kernels::Cursor c;
    c.position = p.position;
    c.increment = p.increment;
    c.loopStart = r.rs;
    c.loopEnd = r.re;
    c.loop = p.loop;
    c.loopCount = p.loopCount;
    return c;
}

// The frames of a vector at an increment other than 1, by the reference or by the
// vectorised path in use; the end of the region silences the rest of the vector.
template <class Kernel, bool Stereo>
void frameLoop(StringPlayer* p, const Region& r, float* outL, float* outR, short n)
{
    kernels::Cursor c = cursorOf(*p, r);
    if (!(c.increment > 0.0) || !std::isfinite(c.increment))
    {
        silence(outL, Stereo ? outR : nullptr, 0, n);
        return;
    }
    const kernels::Batches* batches = kernels::activeBatches();
    const int written = batches
                            ? Kernel::of(*batches, Stereo)(c, r, outL, Stereo ? outR : nullptr, n)
                            : kernels::referenceFrames<Kernel, Stereo>(c, r, outL, outR, n);
    if (written < n)
    {
        silence(outL, Stereo ? outR : nullptr, written, n);
        c.position = c.loopStart;
        p->state = 0;
    }
    p->position = c.position;
    p->loopCount = c.loopCount;
}

// The unity increment: whole runs of frames are copied; the fraction is dropped.
// Without outL only the position, the loops and the state advance.
template <bool Stereo>
inline __attribute__((always_inline)) void blockCopy(StringPlayer* p, const Region& r, float* outL,
                                                     float* outR, short n)
{
    auto copy = [&](int32_t from, int to, int count)
    {
        if (outL == nullptr)
            return;
        memcpy(outL + to, r.ch0 + from, sizeof(float) * count);
        if (Stereo)
            memcpy(outR + to, r.ch1 + from, sizeof(float) * count);
    };
    const bool loop = p->loop;
    int32_t loopCount = p->loopCount;
    int32_t i = static_cast<int32_t>(p->position.load());
    double position;
    int done = 0;
    for (;;)
    {
        const int remaining = n - done;
        const int32_t left = r.re - i;
        if (remaining < left)
        {
            copy(i, done, remaining);
            position = static_cast<double>(i) + remaining;
            break;
        }
        copy(i, done, left);
        done += left;
        // A count of 0 or less plays the region once.
        const bool again = loop && loopCount > 0 && --loopCount != 0;
        if (done == n || !again)
        {
            if (!again)
            {
                if (outL != nullptr)
                    silence(outL, Stereo ? outR : nullptr, done, n);
                p->state = 0;
            }
            position = r.rs;
            break;
        }
        i = r.rs;
    }
    p->position = position;
    p->loopCount = loopCount;
}

// frameLoop's cursor without the kernel: the same steps, the same stop.
void frameAdvance(StringPlayer* p, const Region& r, short n)
{
    kernels::Cursor c = cursorOf(*p, r);
    if (!(c.increment > 0.0) || !std::isfinite(c.increment))
        return;
    int k = 0;
    while (k < n)
    {
        k += kernels::equalSteps(c, n - k);
        if (k == n || !c.advance())
            break;
        ++k;
    }
    if (k < n)
    {
        c.position = c.loopStart;
        p->state = 0;
    }
    p->position = c.position;
    p->loopCount = c.loopCount;
}

// The kernels' intermediate values stay within a few thousand times the largest
// sample they read: below this, no interpolation of a sound, times its gain, overflows.
const double kSkippablePeak = 1e30;

std::atomic<bool>& skippingAllowed()
{
    static std::atomic<bool> allowed{true};
    return allowed;
}

// A kernel's whole vector from the player alone, as the routines named for the
// kernels take it.
template <class Kernel, bool Stereo>
void frameRoutine(StringPlayer* p, float* outL, float* outR, short n)
{
    Region r;
    if (regionOf(*p, p->buffer, Stereo, r))
        frameLoop<Kernel, Stereo>(p, r, outL, outR, n);
    else
        silence(outL, Stereo ? outR : nullptr, 0, n);
}

} // namespace

StringPlayer::StringPlayer()
    : buffer(nullptr), outputRate(0.0f), position(0.0), blockSize(0), ratio(1.0), increment(1.0),
      quality(1), loop(false), loopCount(0), retriggerAllowed(true), retriggerPending(false),
      retriggerPosition(0), gain(1.0f), monoOnly(false), state(0), fadeRamp(nullptr),
      regionStart(0), loopStart(0.0), regionEnd(0),
      loopEnd(0.0), endNeighbours{-1, -2, -3, -4, -5}, startNeighbours{1, 2, 3, 4}
{
}

StringPlayer::~StringPlayer()
{
    delete[] fadeRamp;
}

void StringPlayer::setRegionEnd(long e)
{
    int32_t end = toInt32(e < 0 ? 0 : e);
    const BufferAudio* b = buffer;
    if (b && b->loaded && end > b->frames)
        end = b->frames;
    regionEnd = end;
    loopEnd = static_cast<double>(end);
    for (int k = 0; k < 5; ++k)
        endNeighbours[k] = static_cast<int32_t>(int64_t(end) - (k + 1));
    if (!(loopEnd > position))
        position = wrapIntoEnd(position, end);
}

void StringPlayer::setRegionStart(long s)
{
    // A start before the sound would read before its first frame.
    const int32_t start = toInt32(s < 0 ? 0 : s);
    regionStart = start;
    loopStart = static_cast<double>(start);
    for (int k = 0; k < 4; ++k)
        startNeighbours[k] = static_cast<int32_t>(int64_t(start) + (k + 1));
    if (loopStart > position)
        position = loopStart.load();
}

void StringPlayer::trigger(long p)
{
    if (retriggerAllowed && state == 1)
    {
        retriggerPending = true;
        retriggerPosition = toInt32(p);
        return;
    }
    retriggerPending = false;
    position = static_cast<double>(p);
    state = 1;
}

void StringPlayer::prepare(short vectorSize, float rate)
{
    blockSize = vectorSize;
    outputRate = rate;
    ratio = static_cast<double>(static_cast<float>(ratio));
    const BufferAudio* b = buffer;
    if (b && b->loaded)
        increment = static_cast<double>(static_cast<float>(ratio) * b->sampleRate / rate);
    else
        increment = 0.0;

    delete[] fadeRamp;
    fadeRamp = nullptr;
    const int n = vectorSize;
    if (n > 0)
    {
        fadeRamp = new (std::nothrow) float[n];
        if (fadeRamp)
        {
            for (int i = 0; i < n; ++i)
                fadeRamp[i] = static_cast<float>((n - 1 - i) * (1.0 / n));
        }
        else
        {
            blockSize = 0;
        }
    }
}

short StringPlayer::render(bool stereoWanted, float* outL, float* outR, short n)
{
    const BufferAudio* b = buffer;
    if (!b || !b->loaded || state != 1)
        return 0;
    const int32_t c = b->channels;
    const double inc = incrementOf(b->sampleRate, ratio, outputRate);
    increment = inc;
    // A rate of 0, a negative or infinite rate or ratio: no position to advance to.
    if (!(inc > 0.0) || !std::isfinite(inc) || c < 1 || !b->data || !outL || n < 0)
        return 0;
    if (regionEnd > b->frames)
        setRegionEnd(b->frames);
    if (regionStart >= regionEnd)
        return 0;

    // Sounds of more than two channels play their first two.
    const bool stereo = stereoWanted && c >= 2 && outR;
    if (!stereo)
        outR = nullptr;
    Region r;
    if (!regionOf<true>(*this, b, stereo, r))
        silence(outL, outR, 0, n);
    else if (inc == 1.0)
    {
        if (stereo)
            blockCopy<true>(this, r, outL, outR, n);
        else
            blockCopy<false>(this, r, outL, nullptr, n);
    }
    // The routines named for the kernels take the region afresh; here it is known.
    else if (quality == 1)
    {
        if (stereo)
            frameLoop<kernels::FourPoint, true>(this, r, outL, outR, n);
        else
            frameLoop<kernels::FourPoint, false>(this, r, outL, nullptr, n);
    }
    else if (quality == 2)
    {
        if (stereo)
            frameLoop<kernels::SixPoint, true>(this, r, outL, outR, n);
        else
            frameLoop<kernels::SixPoint, false>(this, r, outL, nullptr, n);
    }
    else if (stereo)
        frameLoop<kernels::Linear, true>(this, r, outL, outR, n);
    else
        frameLoop<kernels::Linear, false>(this, r, outL, nullptr, n);
    return stereo ? 2 : 1;
}

void StringPlayer::renderStereoCubic(StringPlayer* player, float* outL, float* outR, short n)
{
    frameRoutine<kernels::FourPoint, true>(player, outL, outR, n);
}

void StringPlayer::renderMonoSixPoint(StringPlayer* player, float* out, short n)
{
    frameRoutine<kernels::SixPoint, false>(player, out, nullptr, n);
}

void StringPlayer::renderStereoSixPoint(StringPlayer* player, float* outL, float* outR, short n)
{
    frameRoutine<kernels::SixPoint, true>(player, outL, outR, n);
}

double StringPlayer::incrementOf(float sampleRate, double pitch, float rate)
{
    // The same bits give the same quotient: only a change pays for the division.
    if (!haveIncrement_ || std::memcmp(&sampleRate, &lastSampleRate_, sizeof sampleRate) != 0 ||
        std::memcmp(&pitch, &lastRatio_, sizeof pitch) != 0 ||
        std::memcmp(&rate, &lastOutputRate_, sizeof rate) != 0)
    {
        haveIncrement_ = true;
        lastSampleRate_ = sampleRate;
        lastRatio_ = pitch;
        lastOutputRate_ = rate;
        lastIncrement_ = static_cast<double>(sampleRate) * pitch / static_cast<double>(rate);
    }
    return lastIncrement_;
}

short StringPlayer::skip(bool stereoWanted, short n)
{
    // Every test and every step of render and applyRetriggerAndGain but the samples.
    const BufferAudio* b = buffer;
    if (!b || !b->loaded || state != 1)
        return 0;
    const int32_t c = b->channels;
    const double inc = incrementOf(b->sampleRate, ratio, outputRate);
    increment = inc;
    if (!(inc > 0.0) || !std::isfinite(inc) || c < 1 || !b->data || n < 0)
        return 0;
    if (regionEnd > b->frames)
        setRegionEnd(b->frames);
    if (regionStart >= regionEnd)
        return 0;

    const bool stereo = stereoWanted && c >= 2;
    Region r;
    if (regionOf(*this, b, stereo, r))
    {
        if (inc == 1.0)
            blockCopy<false>(this, r, nullptr, nullptr, n);
        else
            frameAdvance(this, r, n);
    }
    if (retriggerPending)
    {
        position = static_cast<double>(retriggerPosition);
        retriggerPending = false;
    }
    return stereo ? 2 : 1;
}

bool StringPlayer::mixesOnlyZerosAt(float weight) const
{
    if (weight != 0.0f || !skippingAllowed().load(std::memory_order_relaxed))
        return false;
    const BufferAudio* b = buffer;
    if (b == nullptr)
        return false;
    // A NaN or infinite gain fails here: 0 x inf is NaN.
    const double peak = b->peak;
    return peak <= kSkippablePeak && peak * std::fabs(static_cast<double>(gain)) <= kSkippablePeak;
}

bool StringPlayer::settlesZeros(const float* mix, long n)
{
    if (mix == nullptr)
        return true;
    // -0.0 is the only float whose bits are 0x80000000.
    uint32_t negativeZeros = 0;
    for (long k = 0; k < n; ++k)
    {
        uint32_t bits;
        std::memcpy(&bits, mix + k, sizeof bits);
        negativeZeros |= bits == 0x80000000u;
    }
    return negativeZeros == 0;
}

void StringPlayer::allowSkipping(bool allowed)
{
    skippingAllowed().store(allowed, std::memory_order_relaxed);
}

void StringPlayer::applyRetriggerAndGain(short result, float* outL, float* outR, short n)
{
    if (result != 1 && result != 2)
        return;
    float* outputs[2] = {outL, result == 2 ? outR : nullptr};
    if (retriggerPending)
    {
        position = static_cast<double>(retriggerPosition);
        retriggerPending = false;
        // A ramp shorter than the vector fades what it covers; the rest is silent.
        const int covered = fadeRamp ? (n < blockSize ? n : blockSize.load()) : 0;
        for (float* out : outputs)
        {
            if (!out)
                continue;
            platform::vmul(out, fadeRamp, out, covered);
            platform::vclear(out + covered, n - covered);
        }
    }
    const float g = gain;
    if (g != 1.0f)
    {
        for (float* out : outputs)
        {
            if (out)
                platform::vsmul(out, g, out, n);
        }
    }
}
