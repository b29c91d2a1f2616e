// The panner's engine: one or two inputs placed in a stereo pair by the pan law of
// the output stages, or one input placed in a square of four speakers by its
// distance to each; the meter reads its output peaks.
#pragma once

#include <cstdint>

#include "toolkit/OutputRouting.h"
#include "toolkit/PeakManager.h"
#include "toolkit/SharedRecord.h"
#include "toolkit/SharedValue.h"

class HWNI : public PeakManager
{
public:
    HWNI() = default;
    ~HWNI() override;
    HWNI(const HWNI&) = delete;
    HWNI& operator=(const HWNI&) = delete;

    short getChannelCount() override { return outputMode; }
    long getVectorSize() override { return vectorSize; }
    float* getPeaks() override { return peaks; }
    bool isActive() override { return !blank; }

    // Two new zeroed mixing vectors of n samples in place of the old ones; none for n <= 0.
    virtual void setVectorSize(long n);
    void releaseTempBuffers();

    // Message side.
    // The "sp" rule of the output stages; false, with nothing changed, for a range below 1.
    bool setStereoPan(long range, long position);
    // Speaker gains from a point of the plane; the speakers sit on the unit circle.
    void setQuadPosition(float x, float y);
    // Speaker k (0 to 3) at gain g, or 0 for a gain not above 0; other k change nothing.
    void setChannelGain(long k, float g);

    // The input count an inlet sample stands for: 1 or 2, anything else 0.
    static int32_t inputCountOf(float sample);
    // Audio thread: one vector; in2 is null when the second inlet has no connection
    // and is then taken as silence.
    void process(const float* in1, const float* in2, float* const out[4]);

    SharedValue<bool> blank{true};
    SharedValue<int32_t> inputCount{0};
    SharedRecord<OutputRouting> routing;
    int32_t vectorSize = 0;
    float* tempBuffers[2] = {nullptr, nullptr};
    SharedValue<int16_t> outputMode{0}; // 2: stereo; anything else: the four speakers
    uint32_t blockCounter = 0;          // wraps; read by nobody
    float peaks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t peakInterval = 0;  // samples between two measurements
    int32_t sampleCounter = 0; // samples since the last one
};
