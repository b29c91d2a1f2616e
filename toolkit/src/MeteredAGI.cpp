#include "toolkit/MeteredAGI.h"

#include <cstdint>

#include "toolkit/MixingVectors.h"
#include "toolkit/PanTable.h"
#include "toolkit/PeakMeter.h"
#include "toolkit/PluginBundle.h"

MeteredAGI::MeteredAGI()
    : vectorSize(0), tempBuffers{nullptr, nullptr}, outputMode(0),
      blockCounter(0), peaks{0.0f, 0.0f, 0.0f, 0.0f}, peakInterval(0), sampleCounter(0)
{
    getPluginBundle();
}

MeteredAGI::~MeteredAGI()
{
    releaseTempBuffers();
}

void MeteredAGI::releaseTempBuffers()
{
    releaseMixingVectors(tempBuffers);
}

void MeteredAGI::setVectorSize(long n)
{
    vectorSize = replaceMixingVectors(tempBuffers, n) ? static_cast<int32_t>(n) : 0;
}

void MeteredAGI::startSignals(float sampleRate, long n)
{
    setSampleRate(sampleRate);
    setVectorSize(n);
    sampleCounter = 0;
    peakInterval = peaks_interval(sampleRate);
    prepare();
}

bool MeteredAGI::performVector(bool disabled, float** signals)
{
    ++blockCounter;
    if (disabled)
        return false;
    process(signals);
    return true;
}

void MeteredAGI::setStereoPan(long range, long position)
{
    if (range > 0)
        routing.change([&](OutputRouting& r)
                       { applyStereoPan(range, position, r.monoGains, r.stereoMatrix); });
}

void MeteredAGI::setChannelGain(long channel, float gain)
{
    if (channel >= 0 && channel <= 3)
        routing.change([&](OutputRouting& r)
                       { r.channelGains[channel] = gain > 0.0f ? gain : 0.0f; });
}
