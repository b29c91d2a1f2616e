#include "zb/ZBI.h"

#include <algorithm>

#include "platform/vector_ops.h"
#include "toolkit/Saturating.h"

namespace
{

// A restart request: pending, the on switch and the beat it counts from.
const uint64_t kPending = uint64_t{1} << 63;

uint64_t restartRequest(bool on, int32_t beat)
{
    return kPending | (uint64_t{on} << 32) | static_cast<uint32_t>(beat);
}

} // namespace

void ZBI::setVectorSize(int n)
{
    AGI::setVectorSize(n);
    MetronomeState& m = state;
    m.vectorSize = n;
    // A new signal set-up counts from beat 1, whatever "onOff" or "restart" asked.
    m.restart.store(0);
    m.running = m.on;
    m.phase = 0;
    m.envelopePosition = 0;
    m.currentBeat = 1;
    m.rebuild = true;
    updatePeriod();
}

void ZBI::setSampleRate(float sampleRate)
{
    state.sampleRate = truncateToCount(sampleRate);
    state.rebuild = true;
    updatePeriod();
}

void ZBI::updatePeriod()
{
    const int64_t samples = int64_t{state.sampleRate} * 60 / state.tempo;
    state.period = static_cast<int32_t>(std::clamp<int64_t>(samples, 1, INT32_MAX));
}

void ZBI::setBeatOn(long slot, long beat)
{
    if (slot < 1 || slot > 4)
        return;
    state.beatOn[slot - 1] =
        beat >= INT32_MIN && beat <= INT32_MAX ? static_cast<int32_t>(beat) : 0;
}

void ZBI::setTempo(long bpm)
{
    state.tempo = static_cast<int32_t>(std::clamp<long>(bpm, 1, INT32_MAX));
    updatePeriod();
}

void ZBI::setBeats(long n)
{
    state.beats = saturateToInt32(n);
}

void ZBI::setOnOff(bool on)
{
    state.on = on;
    state.restart.store(restartRequest(on, state.beats));
}

void ZBI::setBeatLength(long ms)
{
    state.beatLengthMs = static_cast<int32_t>(std::clamp<long>(ms, 0, INT32_MAX));
    state.rebuild = true;
}

void ZBI::restart()
{
    state.restart.store(restartRequest(state.on, state.beats));
}

float* ZBI::outletFor(float** signals)
{
    for (int s = 0; s < 4; ++s)
    {
        const int32_t beat = state.beatOn[s];
        if (beat != 0 && beat == state.currentBeat)
            return signals[s + 1];
    }
    return signals[0];
}

void ZBI::process(float** signals)
{
    MetronomeState& m = state;
    const int32_t n = m.vectorSize;
    for (int k = 0; k < 5; ++k)
        platform::vclear(signals[k], n);

    // A restart plays the click at once, as the bar's last beat, without counting it.
    if (const uint64_t request = m.restart.exchange(0))
    {
        m.running = (request >> 32) & 1;
        m.currentBeat = static_cast<int32_t>(static_cast<uint32_t>(request));
        m.phase = 0;
        m.envelopePosition = 0;
    }
    if (!m.running)
        return;
    if (m.rebuild.exchange(false))
        m.envelope.build(m.sampleRate, m.beatLengthMs);

    m.phase = static_cast<int32_t>((int64_t{m.phase} + n) % m.period);
    int32_t offset = 0;
    if (m.phase < n)
    {
        // The beat's instant lies in this vector; its click starts one sample before it.
        m.currentBeat = int64_t{m.currentBeat} + 1 > m.beats ? 1 : m.currentBeat + 1;
        if (m.listener != nullptr)
            m.listener->beat(m.currentBeat);
        offset = n - m.phase - 1;
        m.envelopePosition = 0;
    }
    const int64_t count = std::min<int64_t>(n - offset, m.envelope.length() - m.envelopePosition);
    if (count <= 0)
        return;
    m.envelope.render(m.envelopePosition, count, outletFor(signals) + offset);
    m.envelopePosition += count;
}
