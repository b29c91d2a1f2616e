#include "vdm/MixerEngine.h"

#include <cstring>

#include "platform/vector_ops.h"
#include "toolkit/Saturating.h"

namespace
{

// Any mode but 2 and 4 is mono.
int32_t modeOf(long mode)
{
    return mode == 2 || mode == 4 ? static_cast<int32_t>(mode) : 1;
}

// The largest mode among the tracks that are on, a mono one counting as two
// channels; none when the master is off.
void countChannels(MixerSettings& s)
{
    int32_t c = 0;
    if (s.on[MixerEngine::kMaster])
        for (int t = 0; t < MixerEngine::kTracks; ++t)
            if (s.on[t] && s.modes[t] > c)
                c = s.modes[t];
    s.modes[MixerEngine::kMaster] = c == 1 ? 2 : c;
}

} // namespace

bool MixerEngine::setFader(long i, float value)
{
    if (i < 0 || i > kMaster)
        return false;
    settings_.change(
        [&](MixerSettings& s)
        {
            s.faders[i] = value;
            s.gains[i] = value * s.faders[kMaster];
            if (i == kMaster)
                for (int t = 0; t < kTracks; ++t)
                    s.gains[t] = value * s.faders[t];
        });
    return true;
}

std::optional<int32_t> MixerEngine::setMode(long track, long mode)
{
    if (track < 0 || track >= kTracks)
        return std::nullopt;
    int32_t count = 0;
    settings_.change(
        [&](MixerSettings& s)
        {
            s.modes[track] = modeOf(mode);
            countChannels(s);
            count = s.modes[kMaster];
        });
    return count;
}

std::optional<int32_t> MixerEngine::setOn(long i, bool on)
{
    if (i < 0 || i > kMaster)
        return std::nullopt;
    int32_t count = 0;
    settings_.change(
        [&](MixerSettings& s)
        {
            s.on[i] = on;
            countChannels(s);
            count = s.modes[kMaster];
        });
    return count;
}

void MixerEngine::startSignals(long n, float sampleRate, float* const in[kInputs],
                               float* const out[4])
{
    vectorSize = static_cast<int32_t>(n);
    peakInterval = truncateToCount(0.125f * sampleRate);
    sampleCounter = 0;
    for (int i = 0; i < kInputs; ++i)
        inputs[i] = in[i];
    for (int k = 0; k < 4; ++k)
        outputs[k] = out[k];
}

bool MixerEngine::process()
{
    const MixerSettings& s = settings_.take();
    sampleCounter = saturateToInt32(static_cast<long>(sampleCounter) + vectorSize);

    // The first track to reach an output writes it, later ones add to it; outputs
    // that no track reached are cleared.
    bool written[4] = {false, false, false, false};
    if (s.on[kMaster])
        for (int t = 0; t < kTracks; ++t)
            if (s.on[t] && s.gains[t] > 0.0f)
                mixTrack(s, t, written);
    // Faders bounded to 1000 still multiply along a chain of mixers: every output
    // holds a finite value.
    for (int k = 0; k < 4; ++k)
        if (!written[k])
            platform::vclear(outputs[k], vectorSize);
        else
            platform::vbound(outputs[k], vectorSize);

    if (sampleCounter <= peakInterval)
        return false;
    sampleCounter = 0;
    measure(s);
    return true;
}

void MixerEngine::mixTrack(const MixerSettings& s, int t, bool written[4])
{
    const long n = vectorSize;
    const float g = s.gains[t];
    float* const* in = inputs + 4 * t;
    auto receive = [&](int k, const float* from)
    {
        if (written[k])
            platform::vsma(from, g, outputs[k], outputs[k], n);
        else
            platform::vsmul(from, g, outputs[k], n);
        written[k] = true;
    };
    switch (s.modes[t])
    {
    case 1:
    {
        // Outputs 0 and 1 are always written together: a mono track first on one is
        // first on both, and the second is then a copy of the first.
        const bool first = !written[0];
        receive(0, in[0]);
        if (first)
        {
            std::memcpy(outputs[1], outputs[0], static_cast<size_t>(n) * sizeof(float));
            written[1] = true;
        }
        else
        {
            receive(1, in[0]);
        }
        break;
    }
    case 2:
        receive(0, in[0]);
        receive(1, in[1]);
        break;
    case 4:
        if (s.modes[kMaster] == 4)
            for (int k = 0; k < 4; ++k)
                receive(k, in[k]);
        break;
    }
}

void MixerEngine::measure(const MixerSettings& s)
{
    const long n = vectorSize;
    const int32_t c = s.on[kMaster] ? s.modes[kMaster] : 0;
    if (!s.on[kMaster])
        for (int i = 0; i < kInputs; ++i)
        {
            prePeaks[i] = 0.0f;
            postPeaks[i] = 0.0f;
        }
    if (c == 0)
    {
        for (int k = 0; k < 4; ++k)
        {
            masterPre[k] = 0.0f;
            masterPost[k] = 0.0f;
        }
        return;
    }

    // Post-fader peaks follow the track's own fader, not its gain through the master.
    for (int t = 0; t < kTracks; ++t)
    {
        if (!s.on[t])
            continue;
        const int32_t mode = s.modes[t];
        if (mode == 4 && c != 4)
            continue;
        const int channels = mode;
        for (int k = 0; k < channels; ++k)
        {
            const float pre = platform::maxmgv(inputs[4 * t + k], n);
            prePeaks[4 * t + k] = pre;
            postPeaks[4 * t + k] = pre * s.faders[t];
        }
        if (mode == 1)
        {
            prePeaks[4 * t + 1] = prePeaks[4 * t].load();
            postPeaks[4 * t + 1] = postPeaks[4 * t].load();
        }
    }
    const float master = s.faders[kMaster];
    for (int k = 0; k < c; ++k)
    {
        const float post = platform::maxmgv(outputs[k], n);
        masterPost[k] = post;
        masterPre[k] = master == 0.0f ? 0.0f : post / master;
    }
}
