// The generator-interface base with the four-output stage and the meter's peaks:
// a 2 x 2 stereo matrix, mono pan gains, four channel gains and two mixing vectors.
#pragma once

#include <cstdint>

#include "toolkit/OutputRouting.h"
#include "toolkit/PeakManager.h"
#include "toolkit/SharedRecord.h"
#include "toolkit/SharedValue.h"

class MeteredAGI : public PeakManager
{
public:
    // Also looks up the plug-in's own bundle, once per module.
    MeteredAGI();
    // Releases the mixing vectors if releaseTempBuffers has not.
    ~MeteredAGI() override;

    MeteredAGI(const MeteredAGI&) = delete;
    MeteredAGI& operator=(const MeteredAGI&) = delete;

    short getChannelCount() override { return outputMode; }
    long getVectorSize() override { return vectorSize; }
    float* getPeaks() override { return peaks; }

    // Two new zeroed vectors of n samples in place of the old ones; none for n <= 0.
    virtual void setVectorSize(long n);
    virtual void setSampleRate(float sampleRate) = 0;
    // (Re)allocates what depends on the vector size and the rate.
    virtual void prepare() = 0;
    // Renders one vector of vectorSize samples into the four output vectors.
    virtual void process(float** signals) = 0;

    // The dsp method's part, in the order the engine relies on: the rate, the vector
    // size, the meter's interval (counted afresh), then prepare.
    void startSignals(float sampleRate, long n);
    // The perform routine's part: counts the vector and renders it unless disabled;
    // whether it rendered.
    bool performVector(bool disabled, float** signals);

    // The "sp" message: see applyStereoPan; a range of 0 or less changes nothing.
    void setStereoPan(long range, long position);
    // The "cg" message: output 0 to 3 at gain, a gain below 0 (or NaN) as 0; other
    // outputs change nothing.
    void setChannelGain(long channel, float gain);
    // Frees the two mixing vectors (the object's free method calls it).
    void releaseTempBuffers();

    SharedRecord<OutputRouting> routing;
    int32_t vectorSize;
    float* tempBuffers[2];
    SharedValue<int16_t> outputMode;    // 2: the stereo layouts; also the meter's channel count
    SharedValue<uint32_t> blockCounter; // wraps after 2^32 vectors; "ds" reads it meanwhile
    float peaks[4];        // written by the meter on the audio thread, read on the scheduler's
    int32_t peakInterval;  // samples between two measurements
    int32_t sampleCounter; // samples since the last one
};
