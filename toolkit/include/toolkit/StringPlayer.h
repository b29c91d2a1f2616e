// Plays one BufferAudio at a pitch ratio, one signal vector at a time, with a
// deferred, faded restart. A plain record: owners set its fields directly.
#pragma once

#include <cmath>
#include <cstdint>

#include "toolkit/BufferAudio.h"
#include "toolkit/SharedValue.h"

class StringPlayer
{
public:
    StringPlayer();
    // Frees the fade ramp.
    ~StringPlayer();

    StringPlayer(const StringPlayer&) = delete;
    StringPlayer& operator=(const StringPlayer&) = delete;

    // Renders n samples: 0 nothing was written, 1 outL was written, 2 outL and outR.
    short render(bool stereoWanted, float* outL, float* outR, short n);
    // Starts at frame p, or asks for a faded restart there when already playing.
    void trigger(long p);
    // Fits the player to the vector size and output rate; rebuilds the fade ramp.
    void prepare(short vectorSize, float outputRate);
    void setRegionEnd(long e);
    void setRegionStart(long s);
    // The step every caller applies to what render wrote (result as render returned
    // it): a pending restart moves the position and fades the vector out by the
    // ramp, then the samples are scaled by gain.
    void applyRetriggerAndGain(short result, float* outL, float* outR, short n);
    // render followed by applyRetriggerAndGain without the samples: the position,
    // loop count, state, increment and pending restart move exactly as they would,
    // and the result is what render would return. Nothing is written.
    short skip(bool stereoWanted, short n);
    // Whether what this player renders, mixed at weight, can only be zeros: weight is
    // 0 and its sound is known to hold no sample whose interpolation or gain could
    // overflow (0 x inf is NaN). Such a player may skip instead of render when the
    // rest of the mix settles the signs of those zeros (see settlesZeros).
    bool mixesOnlyZerosAt(float weight) const;
    // Whether n mixed samples are what they would be with any number of zeros of
    // either sign added: true unless one of them is -0.0 (-0.0 + +0.0 is +0.0). With
    // mix null (nothing else mixed) true as well: a mix of such players alone holds
    // only zeros, and is written as +0.0 whatever the signs rendering them would
    // give, the one output bit skipping changes.
    static bool settlesZeros(const float* mix, long n);
    // On by default; tests and benchmarks turn skipping off to compare with rendering.
    static void allowSkipping(bool allowed);
    // At least the largest magnitude this player's samples can have mixed at weight:
    // its sound's peak, which no kernel's interpolation passes by half as much again,
    // times its gain and the weight. Infinite or NaN when that cannot be told (a
    // sound never measured, a product past the largest float). Inline: every mixed
    // string asks, every vector.
    float reachAt(float weight) const
    {
        const BufferAudio* b = buffer;
        // A Lagrange kernel's samples stay within 1.25 (four points) or 1.39 (six)
        // times the largest it reads.
        return (b != nullptr ? b->peak : 0.0f) * 1.5f * std::fabs(static_cast<float>(gain)) *
               std::fabs(weight);
    }
    // A mix whose players' reaches add up to at most this, routed through gains that
    // add up to at most 1 an output, holds only finite samples, whatever the rounding.
    static constexpr float kFiniteReach = 1e38f;

    // The kernels over a whole vector: four-point Lagrange in stereo, six-point
    // Lagrange in mono and in stereo.
    static void renderStereoCubic(StringPlayer* player, float* outL, float* outR, short n);
    static void renderMonoSixPoint(StringPlayer* player, float* out, short n);
    static void renderStereoSixPoint(StringPlayer* player, float* outL, float* outR, short n);

    SharedValue<BufferAudio*> buffer; // not owned
    SharedValue<float> outputRate;
    SharedValue<double> position;
    SharedValue<int16_t> blockSize; // length of fadeRamp
    SharedValue<double> ratio;
    SharedValue<double> increment;
    SharedValue<int16_t> quality; // 0 linear, 1 four-point Lagrange, 2 six-point Lagrange
    SharedValue<bool> loop;
    SharedValue<int32_t> loopCount; // passes in all when loop is set
    SharedValue<bool> retriggerAllowed;
    SharedValue<bool> retriggerPending;
    SharedValue<int32_t> retriggerPosition;
    SharedValue<float> gain;
    SharedValue<bool> monoOnly;
    SharedValue<int32_t> state; // 1 playing, 0 stopped
    float* fadeRamp;            // blockSize falling gains, made by prepare
    SharedValue<int32_t> regionStart;
    SharedValue<double> loopStart;
    SharedValue<int32_t> regionEnd;
    SharedValue<double> loopEnd;
    SharedValue<int32_t> endNeighbours[5];   // regionEnd - 1 .. - 5
    SharedValue<int32_t> startNeighbours[4]; // regionStart + 1 .. + 4

private:
    // (double)sampleRate x pitch / (double)rate, the increment render works out.
    double incrementOf(float sampleRate, double pitch, float rate);

    // The last increment and what it was worked out from, on the rendering thread.
    bool haveIncrement_ = false;
    float lastSampleRate_ = 0.0f;
    double lastRatio_ = 0.0;
    float lastOutputRate_ = 0.0f;
    double lastIncrement_ = 0.0;
};
