#include "shruti/VDSI.h"

#include <cstring>

#include "platform/vector_ops.h"
#include "shruti/ShrutiGenerator.h"
#include "toolkit/BufferAudio.h"

namespace
{

const float kMixLeft = 1.0f;
const float kMixBoth = 2.0f;
const float kNothingMixed = 3.0f;

// Audio thread: the string's sound is here, taken up at the start of this vector.
bool hasLoadedSound(const StringPlayer& player)
{
    const BufferAudio* b = player.buffer;
    return b != nullptr && b->loaded;
}

} // namespace

VDSI::VDSI() : DroneMessages(new ShrutiGenerator(0, true, 1010)) {}

VDSI::~VDSI()
{
    delete generator;
}

void VDSI::setVectorSize(int n)
{
    AGI::setVectorSize(n);
    generator->vectorSize = n;
}

void VDSI::setSampleRate(float sampleRate)
{
    message()->sampleRate = sampleRate;
}

void VDSI::prepare()
{
    message()->prepareBuffers();
}

bool VDSI::isActive()
{
    if (generator->bypass)
        return false;
    // Asked from any thread: only the strings' own state is read, never their
    // samples, which a message thread may be letting go.
    for (const ShrutiString& s : generator->strings)
        if (s.on && s.player.buffer != nullptr && s.player.state == 1)
            return true;
    return false;
}

void VDSI::process(float** signals)
{
    float* out1 = signals[0];
    float* out2 = signals[1];
    float* out3 = signals[2];
    const int n = vectorSize;
    const DroneGenerator::AudioVector vector(*generator);
    float reach = 0.0f;
    const float status = mixStrings(out1, out2, n, reach);
    if (status == kNothingMixed)
        platform::vclear(out1, n);
    if (status != kMixBoth)
        platform::vclear(out2, n);
    // Levels bounded to 1000 still multiply along a chain of objects: a mix that could
    // pass the largest float is bounded (a NaN or an infinite reach cannot be told).
    if (status != kNothingMixed && !(reach <= StringPlayer::kFiniteReach))
    {
        platform::vbound(out1, n);
        platform::vbound(out2, n);
    }
    platform::vclear(out3, n);
    out3[0] = status;
}

float VDSI::mixStrings(float* out1, float* out2, int n, float& reach)
{
    ShrutiGenerator& g = *generator;
    if (g.bypass)
        return kNothingMixed;
    bool anyOn = false;
    bool anyStereo = false;
    for (const ShrutiString& s : g.strings)
    {
        if (!hasLoadedSound(s.player))
            continue;
        anyOn = anyOn || s.on;
        // Switched on or not: a stereo sound anywhere puts the mix on both outlets.
        anyStereo = anyStereo || s.player.buffer->channels >= 2;
    }
    if (!anyOn)
        return kNothingMixed;

    const short length = static_cast<short>(n);
    bool mixed = false;
    auto weightOf = [&g](const ShrutiString& s)
    {
        float w = s.level;
        if (g.generalFaderEnabled)
            w = w * g.generalLevel;
        return w;
    };
    auto mix = [&](ShrutiString& s)
    {
        StringPlayer& p = s.player;
        float* left = mixed ? g.mixBuffers[0] : out1;
        float* right = mixed ? g.mixBuffers[1] : out2;
        const bool stereoWanted = p.buffer->channels >= 2 && !p.monoOnly;
        const short r = p.render(stereoWanted, left, right, length);
        if (r != 1 && r != 2)
            return;
        p.applyRetriggerAndGain(r, left, right, length);
        const float w = weightOf(s);
        reach += p.reachAt(w);

        // The layout follows what was rendered, not the sound's channel count.
        if (!mixed)
        {
            platform::vsmul(out1, w, out1, n);
            if (r == 2)
                platform::vsmul(out2, w, out2, n);
            else if (anyStereo)
                std::memcpy(out2, out1, sizeof(float) * static_cast<size_t>(n));
        }
        else
        {
            platform::vsma(left, w, out1, out1, n);
            if (anyStereo)
                platform::vsma(r == 2 ? right : left, w, out2, out2, n);
        }
        mixed = true;
    };

    ShrutiString* silent[ShrutiGenerator::kStrings];
    int silentCount = 0;
    for (ShrutiString& s : g.strings)
    {
        StringPlayer& p = s.player;
        if (!s.on || !hasLoadedSound(p) || p.state != 1)
            continue;
        if (p.mixesOnlyZerosAt(weightOf(s)))
            silent[silentCount++] = &s;
        else
            mix(s);
    }
    // A string that adds only zeros changes the mix only where it holds -0.0; then it
    // is mixed after the others, which gives the bits that mixing it in turn gives.
    // Such strings alone mix silence, +0.0, with the status their mix would have.
    const bool settled = StringPlayer::settlesZeros(mixed ? out1 : nullptr, n) &&
                         (!anyStereo || StringPlayer::settlesZeros(mixed ? out2 : nullptr, n));
    bool zerosAlone = false;
    for (int k = 0; k < silentCount; ++k)
    {
        StringPlayer& p = silent[k]->player;
        if (!settled)
            mix(*silent[k]);
        else if (p.skip(p.buffer->channels >= 2 && !p.monoOnly, length) != 0 && !mixed)
            zerosAlone = true;
    }
    if (zerosAlone)
    {
        platform::vclear(out1, n);
        if (anyStereo)
            platform::vclear(out2, n);
        mixed = true;
    }
    if (!mixed)
        return kNothingMixed;
    return anyStereo ? kMixBoth : kMixLeft;
}
