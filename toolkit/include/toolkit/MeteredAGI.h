// The generator-interface base with the four-output stage and the meter's peaks:
// a 2 x 2 stereo matrix, mono pan gains, four channel gains and two mixing vectors.
//
// The settings arrive on message threads while the audio thread renders: each is one
// value written whole (the pan a single word for all six of its gains) and read once
// per vector.
#pragma once

#include <atomic>
#include <cstdint>

#include "toolkit/PanTable.h"
#include "toolkit/PeakManager.h"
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
    Peak* getPeaks() override { return peaks; }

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

    // The "sp" message: see stereoPanPosition; a range of 0 or less changes nothing.
    void setStereoPan(long range, long position);
    // The gains the last "sp" set.
    StereoPan stereoPan() const;
    // Frees the two mixing vectors (the object's free method calls it).
    void releaseTempBuffers();

    SharedValue<float> channelGains[4];
    int32_t vectorSize;
    float* tempBuffers[2];
    SharedValue<int16_t> outputMode;    // 2: the stereo layouts; also the meter's channel count
    SharedValue<uint32_t> blockCounter; // wraps after 2^32 vectors; "ds" reads it meanwhile
    Peak peaks[4];
    int32_t peakInterval;  // samples between two measurements
    int32_t sampleCounter; // samples since the last one

private:
    std::atomic<uint32_t> pan_; // a PanPosition in one word
};
