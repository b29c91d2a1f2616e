#include "tampura/VDI.h"

#include <cmath>
#include <cstring>

#include "platform/vector_ops.h"
#include "tampura/TSP.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/Saturating.h"

namespace
{

// Audio thread: the string's sound is here, taken up at the start of this vector.
bool hasSound(const TampuraString& s)
{
    const BufferAudio* b = s.player.buffer;
    return b != nullptr && b->loaded;
}

} // namespace

VDI::VDI() : DroneMessages(new TampuraGenerator(0, true, 1010)), restartAt(-1) {}

VDI::~VDI()
{
    delete generator;
}

// ---- the messages ----

void VDI::restartCycle()
{
    restartAt = static_cast<uint32_t>(blockCounter + 2u);
}

// ---- signals ----

void VDI::setVectorSize(long n)
{
    MeteredAGI::setVectorSize(n);
    generator->vectorSize = saturateToInt32(n);
    generator->sequencer->vectorSize = saturateToInt32(n);
    generator->sequencer->position = 0;
}

void VDI::setSampleRate(float sampleRate)
{
    auto g = message();
    g->sequencer->sampleRate = truncateToInt32(sampleRate);
    g->sequencer->position = 0;
    g->sequencer->schedule();
}

void VDI::prepare()
{
    message()->prepareBuffers();
}

bool VDI::isActive()
{
    if (generator->bypass)
        return false;
    // The meter asks from the scheduler thread too: only the strings' own state is
    // read, never their samples, which a message thread may be letting go.
    for (const TampuraString& s : generator->strings)
        if (s.on && s.player.buffer != nullptr && s.player.state == 1)
            return true;
    return false;
}

void VDI::process(float** signals)
{
    TampuraGenerator* g = generator;
    const DroneGenerator::AudioVector vector(*g);
    // Cleared only if no newer "ds" has arrived meanwhile, which would be lost.
    int64_t due = blockCounter;
    if (restartAt.compare_exchange_strong(due, -1))
        g->sequencer->position = 0;
    if (g->bypass || tempBuffers[0] == nullptr || g->mixBufferCapacity < vectorSize)
    {
        silence(signals);
        return;
    }
    const Layout layout = chooseLayout(outputMode);
    g->sequencer->step();

    float* accL = layout == FourOutputs ? tempBuffers[0] : signals[0];
    float* accR = layout == Stereo ? signals[1] : nullptr;
    float reach = 0.0f;
    if (!mixStrings(layout, accL, accR, reach))
    {
        silence(signals);
        return;
    }
    const float gain = route(layout, accL, signals);
    // Levels bounded to 1000 still multiply along a chain of objects: an outlet that
    // could pass the largest float is bounded (the stereo layouts clear the last two;
    // a NaN or an infinite reach is one that cannot be told).
    if (!(reach * gain <= StringPlayer::kFiniteReach))
        for (int j = 0; j < (layout == FourOutputs ? 4 : 2); ++j)
            platform::vbound(signals[j], vectorSize);
}

VDI::Layout VDI::chooseLayout(int16_t mode) const
{
    if (mode != 2)
        return FourOutputs;
    // Any string with a stereo sound, sounding or not, makes the pair stereo.
    for (const TampuraString& s : generator->strings)
        if (hasSound(s) && s.player.buffer.load()->channels >= 2)
            return Stereo;
    return MonoPan;
}

bool VDI::mixStrings(Layout layout, float* accL, float* accR, float& reach)
{
    TampuraGenerator* g = generator;
    const int32_t n = vectorSize;
    const short frames = static_cast<short>(n);
    const float general = g->generalLevel;
    bool mixed = false;
    auto weightOf = [&](const TampuraString& s)
    {
        float w = s.level;
        if (g->generalFaderEnabled)
            w = w * general;
        return w;
    };
    auto mix = [&](TampuraString& s, bool stereoSound)
    {
        StringPlayer& p = s.player;
        float* left = mixed ? g->mixBuffers[0] : accL;
        float* right = mixed ? g->mixBuffers[1] : accR;
        const short r = stereoSound ? p.render(!p.monoOnly, left, right, frames)
                                    : p.render(false, left, nullptr, frames);
        if (r == 0)
            return;
        p.applyRetriggerAndGain(r, left, right, frames);
        const float w = weightOf(s);
        reach += p.reachAt(w);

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
    };

    TampuraString* silent[TampuraGenerator::kStrings];
    int silentCount = 0;
    for (TampuraString& s : g->strings)
    {
        StringPlayer& p = s.player;
        if (!s.on || !hasSound(s) || p.state != 1)
            continue;
        if (p.mixesOnlyZerosAt(weightOf(s)))
            silent[silentCount++] = &s;
        else
            mix(s, layout == Stereo && p.buffer.load()->channels >= 2);
    }
    // A string that adds only zeros changes the mix only where it holds -0.0; then it
    // is mixed after the others, which gives the bits that mixing it in turn gives.
    // Such strings alone leave nothing mixed: the outlets are silence, +0.0.
    const bool settled =
        StringPlayer::settlesZeros(mixed ? accL : nullptr, n) &&
        (layout != Stereo || StringPlayer::settlesZeros(mixed ? accR : nullptr, n));
    for (int k = 0; k < silentCount; ++k)
    {
        StringPlayer& p = silent[k]->player;
        const bool stereoSound = layout == Stereo && p.buffer.load()->channels >= 2;
        if (settled)
            p.skip(stereoSound && !p.monoOnly, frames);
        else
            mix(*silent[k], stereoSound);
    }
    return mixed;
}

float VDI::route(Layout layout, float* accL, float** signals)
{
    const int32_t n = vectorSize;
    float* out0 = signals[0];
    float* out1 = signals[1];
    const OutputRouting& r = routing.take();
    // The gains are never NaN: "cg" keeps what is not above 0 as 0, the rest come from
    // the pan table.
    auto larger = [](float a, float b) { return a > b ? a : b; };
    float most = 0.0f;
    switch (layout)
    {
    case FourOutputs:
        for (int j = 0; j < 4; ++j)
        {
            platform::vsmul(accL, r.channelGains[j], signals[j], n);
            most = larger(most, std::fabs(r.channelGains[j]));
        }
        break;
    case MonoPan:
        platform::vsmul(out0, r.monoGains[1], out1, n);
        platform::vsmul(out0, r.monoGains[0], out0, n);
        platform::vclear(signals[2], n);
        platform::vclear(signals[3], n);
        most = larger(std::fabs(r.monoGains[0]), std::fabs(r.monoGains[1]));
        break;
    case Stereo:
    {
        const float* m = r.stereoMatrix;
        most = larger(std::fabs(m[0]) + std::fabs(m[2]), std::fabs(m[3]) + std::fabs(m[1]));
        float* a = tempBuffers[0];
        float* b = tempBuffers[1];
        platform::vsmul(out1, m[2], a, n);
        platform::vsmul(out0, m[1], b, n);
        platform::vsma(out0, m[0], a, out0, n);
        platform::vsma(out1, m[3], b, out1, n);
        platform::vclear(signals[2], n);
        platform::vclear(signals[3], n);
        break;
    }
    }
    return most;
}

void VDI::silence(float** signals) const
{
    for (int j = 0; j < 4; ++j)
        platform::vclear(signals[j], vectorSize);
}
