// The generator-interface base with the four-output stage and the meter's peaks:
// a 2 x 2 stereo matrix, mono pan gains, four channel gains and two mixing vectors.
#pragma once

#include <cstdint>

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
    float* getPeaks() override { return peaks; }

    // Two new zeroed vectors of n samples in place of the old ones; none for n <= 0.
    virtual void setVectorSize(long n);
    // The "sp" message: see applyStereoPan.
    void setStereoPan(long range, long position);
    // Frees the two mixing vectors (the object's free method calls it).
    void releaseTempBuffers();

    float stereoMatrix[4]; // left out = m0 L + m2 R, right out = m3 R + m1 L
    float monoGains[2];    // left, right
    float channelGains[4];
    int32_t vectorSize;
    float* tempBuffers[2];
    int16_t outputMode;                 // 2: the stereo layouts; also the meter's channel count
    SharedValue<uint32_t> blockCounter; // wraps after 2^32 vectors; "ds" reads it meanwhile
    float peaks[4];
    int32_t peakInterval;  // samples between two measurements
    int32_t sampleCounter; // samples since the last one
};
