#include "toolkit/MeteredAGI.h"

#include <cstdint>
#include <new>

#include "host/console.h"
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
    delete[] tempBuffers[0];
    delete[] tempBuffers[1];
    tempBuffers[0] = tempBuffers[1] = nullptr;
}

void MeteredAGI::setVectorSize(long n)
{
    releaseTempBuffers();
    vectorSize = 0;
    if (n <= 0 || n > INT32_MAX)
        return;
    float* first = new (std::nothrow) float[n]();
    float* second = new (std::nothrow) float[n]();
    if (first == nullptr || second == nullptr)
    {
        delete[] first;
        delete[] second;
        error("Cannot allocate two vectors of %ld samples", n);
        return;
    }
    tempBuffers[0] = first;
    tempBuffers[1] = second;
    vectorSize = static_cast<int32_t>(n);
}

void MeteredAGI::setStereoPan(long range, long position)
{
    applyStereoPan(range, position, monoGains, stereoMatrix);
}
