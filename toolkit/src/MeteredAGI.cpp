#include "toolkit/MeteredAGI.h"

#include <cstdint>

#include "toolkit/MixingVectors.h"
#include "toolkit/PanTable.h"
#include "toolkit/PluginBundle.h"

MeteredAGI::MeteredAGI()
    : stereoMatrix{1.0f, 0.0f, 0.0f, 1.0f}, monoGains{0.707107f, 0.707107f},
      channelGains{0.292893f, 0.292893f, 0.292893f, 0.292893f},
      vectorSize(0), tempBuffers{nullptr, nullptr}, outputMode(0),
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

void MeteredAGI::setStereoPan(long range, long position)
{
    applyStereoPan(range, position, monoGains, stereoMatrix);
}
