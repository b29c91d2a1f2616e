#include "toolkit/MeteredAGI.h"

#include <cstdint>
#include <new>

#include "host/console.h"
#include "toolkit/PeakMeter.h"
#include "toolkit/PluginBundle.h"

namespace
{

uint32_t packed(const PanPosition& pan)
{
    return pan.monoRow | static_cast<uint32_t>(pan.matrixRow) << 8 |
           static_cast<uint32_t>(pan.towardsRight) << 16;
}

PanPosition unpacked(uint32_t word)
{
    return PanPosition{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                       (word >> 16 & 1) != 0};
}

} // namespace

MeteredAGI::MeteredAGI()
    : channelGains{0.292893f, 0.292893f, 0.292893f, 0.292893f},
      vectorSize(0), tempBuffers{nullptr, nullptr}, outputMode(0),
      blockCounter(0), peaks{0.0f, 0.0f, 0.0f, 0.0f}, peakInterval(0), sampleCounter(0),
      pan_(packed(kCentrePan))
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
    PanPosition pan;
    if (stereoPanPosition(range, position, pan))
        pan_ = packed(pan);
}

StereoPan MeteredAGI::stereoPan() const
{
    return panGains(unpacked(pan_));
}
