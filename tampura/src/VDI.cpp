#include "tampura/VDI.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/vector_ops.h"
#include "tampura/ParameterRules.h"
#include "tampura/TSP.h"
#include "toolkit/BufferAudio.h"

VDI::VDI()
    : generator(new TampuraGenerator(0, true, 1010)), restartAt(-1), audioThread_(std::thread::id())
{
}

VDI::~VDI()
{
    delete generator;
}

void VDI::restartCycle()
{
    restartAt = static_cast<uint32_t>(blockCounter + 2u);
}

void VDI::setVectorSize(long n)
{
    MeteredAGI::setVectorSize(n);
    generator->vectorSize = saturateToInt32(n);
    generator->sequencer->vectorSize = saturateToInt32(n);
    generator->sequencer->position = 0;
}

void VDI::setSampleRate(float sampleRate)
{
    std::lock_guard<std::mutex> guard(generator->renderLock);
    generator->sequencer->sampleRate = truncateToInt32(sampleRate);
    generator->sequencer->position = 0;
    generator->sequencer->schedule();
}

bool VDI::setBypass(bool b)
{
    generator->bypass = b;
    return true;
}

bool VDI::hasSound(const TampuraString& s) const
{
    const BufferAudio* b = s.player.buffer;
    return b != nullptr && b->loaded;
}

bool VDI::isActive()
{
    if (generator->bypass)
        return false;
    // The sounds are only looked at while no swap is under way. The audio thread
    // never waits; the meter's list on the scheduler thread waits for the render, or
    // it would be lost whenever it met one.
    std::unique_lock<std::mutex> guard(generator->renderLock, std::defer_lock);
    if (std::this_thread::get_id() == audioThread_.load(std::memory_order_relaxed))
    {
        if (!guard.try_lock())
            return false;
    }
    else
        guard.lock();
    for (const TampuraString& s : generator->strings)
        if (s.on && hasSound(s) && s.player.state == 1)
            return true;
    return false;
}

VDI::Layout VDI::chooseLayout() const
{
    if (outputMode != 2)
        return FourOutputs;
    // Any string with a stereo sound, sounding or not, makes the pair stereo.
    for (const TampuraString& s : generator->strings)
        if (hasSound(s) && s.player.buffer.load()->channels == 2)
            return Stereo;
    return MonoPan;
}

void VDI::silence(float** signals) const
{
    for (int j = 0; j < 4; ++j)
        platform::vclear(signals[j], vectorSize);
}

void VDI::process(float** signals)
{
    audioThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    TampuraGenerator* g = generator;
    const int32_t n = vectorSize;
    float* out0 = signals[0];
    float* out1 = signals[1];

    if (restartAt == static_cast<int64_t>(blockCounter))
    {
        g->sequencer->position = 0;
        restartAt = -1;
    }
    if (g->bypass)
    {
        silence(signals);
        return;
    }
    // A sound swap on the message thread holds the lock: this one vector is silent.
    std::unique_lock<std::mutex> guard(g->renderLock, std::try_to_lock);
    if (!guard.owns_lock() || tempBuffers[0] == nullptr || g->mixBufferCapacity < n)
    {
        silence(signals);
        return;
    }
    const Layout layout = chooseLayout();
    g->sequencer->step();

    float* accL = layout == FourOutputs ? tempBuffers[0] : out0;
    float* accR = layout == Stereo ? out1 : nullptr;
    const short frames = static_cast<short>(n);
    const float general = g->generalLevel;
    bool mixed = false;

    for (TampuraString& s : g->strings)
    {
        StringPlayer& p = s.player;
        if (!s.on || !hasSound(s) || p.state != 1)
            continue;
        float* left = mixed ? g->mixBuffers[0] : accL;
        float* right = mixed ? g->mixBuffers[1] : accR;
        const bool stereoSound = layout == Stereo && p.buffer.load()->channels == 2;
        const short r = stereoSound ? p.render(!p.monoOnly, left, right, frames)
                                    : p.render(false, left, nullptr, frames);
        if (r == 0)
            continue;
        p.applyRetriggerAndGain(r, left, right, frames);
        float w = s.level;
        if (g->generalFaderEnabled)
            w = w * general;

        if (!mixed)
        {
            platform::vsmul(accL, w, accL, n);
            if (layout == Stereo)
            {
                if (r == 2)
                    platform::vsmul(accR, w, accR, n);
                else
                    memcpy(accR, accL, sizeof(float) * n);
            }
        }
        else
        {
            platform::vsma(g->mixBuffers[0], w, accL, accL, n);
            if (layout == Stereo)
                platform::vsma(g->mixBuffers[r == 2 ? 1 : 0], w, accR, accR, n);
        }
        mixed = true;
    }
    guard.unlock();

    if (!mixed)
    {
        silence(signals);
        return;
    }
    switch (layout)
    {
    case FourOutputs:
        for (int j = 0; j < 4; ++j)
            platform::vsmul(accL, channelGains[j], signals[j], n);
        break;
    case MonoPan:
        platform::vsmul(out0, monoGains[1], out1, n);
        platform::vsmul(out0, monoGains[0], out0, n);
        platform::vclear(signals[2], n);
        platform::vclear(signals[3], n);
        break;
    case Stereo:
    {
        float* a = tempBuffers[0];
        float* b = tempBuffers[1];
        platform::vsmul(out1, stereoMatrix[2], a, n);
        platform::vsmul(out0, stereoMatrix[1], b, n);
        platform::vsma(out0, stereoMatrix[0], a, out0, n);
        platform::vsma(out1, stereoMatrix[3], b, out1, n);
        platform::vclear(signals[2], n);
        platform::vclear(signals[3], n);
        break;
    }
    }
}
