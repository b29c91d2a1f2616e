#include "toolkit/PeakMeter.h"

#include <atomic>

#include "platform/vector_ops.h"
#include "toolkit/Saturating.h"

namespace
{

const long kSilent = -70;

t_symbol* const s_peaks = gensym("peaks");
t_atom currentList[4];
t_atom silentList[4];
std::atomic<bool> silentSent{true};

struct MeterState
{
    MeterState() { peaks_init(); }
} meterState;

// A peak is written on the audio thread and read on the scheduler's: each access is
// of the whole word. A list may still combine peaks of two measurements.
void storePeak(float* peak, float value)
{
    __atomic_store(peak, &value, __ATOMIC_RELAXED);
}

float loadPeak(const float* peak)
{
    float value;
    __atomic_load(peak, &value, __ATOMIC_RELAXED);
    return value;
}

void sendList(MeteredObject* x, long count, t_atom* atoms)
{
    outlet_list(x->outlets[1], s_peaks, count, atoms);
}

} // namespace

void peaks_init()
{
    for (int i = 0; i < 4; ++i)
    {
        atom_setlong(&currentList[i], kSilent);
        atom_setlong(&silentList[i], kSilent);
    }
    silentSent = true;
}

void peaks_measure(MeteredObject* x, PeakManager* engine, float** outputs)
{
    if (engine == nullptr)
        return;
    float* p = engine->getPeaks();
    if (engine->isActive())
    {
        const long n = engine->getVectorSize();
        const short count = engine->getChannelCount();
        if (count == 2 || count == 4)
            for (short c = 0; c < count; ++c)
                storePeak(&p[c], platform::maxmgv(outputs[c], n));
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            storePeak(&p[c], 0.0f);
    }
    schedule_delay(x, peaks_out, 0, nullptr, 0, nullptr);
}

void peaks_out(MeteredObject* x, t_symbol*, long, t_atom*)
{
    // The host's mute sets the flag whole from another thread.
    if (__atomic_load_n(&x->ob.z_disabled, __ATOMIC_RELAXED) != 0 && !silentSent)
    {
        sendList(x, 4, silentList);
        silentSent = true;
        return;
    }
    silentSent = false;
    PeakManager* engine = x->engine;
    if (engine == nullptr || !engine->isActive())
        return;
    const short count = engine->getChannelCount();
    const float* p = engine->getPeaks();
    for (int c = 0; c < (count > 2 ? 4 : 2); ++c)
        atom_setlong(&currentList[c], meterValue(loadPeak(&p[c])));
    sendList(x, count < 3 ? 2 : 4, currentList);
}

void peaks_out_silent(MeteredObject* x, t_symbol*, long, t_atom*)
{
    sendList(x, 4, silentList);
    silentSent = true;
}

void peaks_clear(MeteredObject* x)
{
    schedule_delay(x, peaks_out_silent, 0, nullptr, 0, nullptr);
}

int32_t peaks_interval(float sampleRate)
{
    return truncateToCount(0.2f * sampleRate);
}

bool peaks_due(int32_t* sampleCounter, int32_t interval, long n)
{
    const long long counted = static_cast<long long>(*sampleCounter) + n;
    if (counted > interval)
    {
        *sampleCounter = 0;
        return true;
    }
    *sampleCounter = static_cast<int32_t>(counted);
    return false;
}
