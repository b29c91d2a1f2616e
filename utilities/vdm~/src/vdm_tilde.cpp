// The host glue of vdm~: 24 signal inlets, four to a track; outlets from the left:
// four signals, the number of outputs in use, then the "peaks" lists of track 1
// before and after its fader, track 2, ..., track 6, and the master's.
#include "vdm_tilde.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "host/host.h"
#include "toolkit/LevelBound.h"
#include "toolkit/MeterValue.h"
#include "vdm/MixerEngine.h"

namespace
{

const int kTracks = MixerEngine::kTracks;
const int kMaster = MixerEngine::kMaster;
const int kLists = 14;

// ---- record ----

struct t_vdm
{
    t_pxobject header;
    MixerEngine* engine;
    // [0] outputs in use; [1 + 2t] track t before its fader, [2 + 2t] after it;
    // [13] and [14] the master's.
    void* outlets[1 + kLists];
};

t_class* vdm_class = nullptr;

t_symbol* const s_peaks = gensym("peaks");

// The lists of the module's objects, each filled and sent within one clock call.
t_atom lists[kLists][4];
t_atom silentList[4];

void resetLists()
{
    for (int k = 0; k < 4; ++k)
    {
        atom_setlong(&silentList[k], -70);
        for (t_atom* list : lists)
            atom_setlong(&list[k], -70);
    }
}

void sendPeaks(void* outlet, t_atom* list, const SharedValue<float>* peaks, int count)
{
    for (int k = 0; k < count; ++k)
        atom_setlong(&list[k], meterValue(peaks[k]));
    outlet_list(outlet, s_peaks, count, list);
}

// ---- new, free ----

t_vdm* vdm_new()
{
    auto* x = static_cast<t_vdm*>(newobject(vdm_class));
    x->engine = new (std::nothrow) MixerEngine();
    resetLists();
    // Each new outlet lies left of the ones before it: the master's lists end rightmost.
    for (int j = kLists; j >= 1; --j)
        x->outlets[j] = listout(x);
    x->outlets[0] = intout(x);
    z_dsp_setup(&x->header, MixerEngine::kInputs);
    x->header.z_misc |= Z_NO_INPLACE;
    for (int k = 0; k < 4; ++k)
        outlet_new(x, "signal");
    return x;
}

void vdm_free(t_vdm* x)
{
    z_dsp_free(&x->header);
    delete x->engine;
    x->engine = nullptr;
}

// ---- message handlers ----

void vdm_fader(t_vdm* x, long i, double value)
{
    if (x->engine == nullptr)
        return;
    // A fader beyond the bound, or not a number, would make the mix and its meters
    // infinite or NaN.
    if (!levelWithinBound("vdm~", "fader", value))
        return;
    if (!x->engine->setFader(i, static_cast<float>(value)))
        error("vdm~: fader: %ld is not 0 to %d", i, kMaster);
}

void vdm_spat(t_vdm* x, long track, long mode)
{
    if (x->engine == nullptr)
        return;
    if (std::optional<int32_t> count = x->engine->setMode(track, mode))
        outlet_int(x->outlets[0], *count);
    else
        error("vdm~: spat: track %ld is not 0 to %d", track, kTracks - 1);
}

void vdm_on(t_vdm* x, long i, long flag)
{
    if (x->engine == nullptr)
        return;
    if (std::optional<int32_t> count = x->engine->setOn(i, flag != 0))
        outlet_int(x->outlets[0], *count);
    else
        error("vdm~: on: %ld is not 0 to %d", i, kMaster);
}

void vdm_clearpeaks(t_vdm* x)
{
    if (x->engine == nullptr || x->engine->metersClear)
        return;
    for (int j = 1; j <= kLists; ++j)
        outlet_list(x->outlets[j], s_peaks, 4, silentList);
    x->engine->metersClear = true;
}

void vdm_state(t_vdm*) {}

// Why the mixer plays nothing, for the host that asks.
void vdm_whysilent(t_vdm* x, char* why, long size)
{
    if (x->engine == nullptr)
        return;
    const MixerSettings s = x->engine->settings();
    const int m = MixerEngine::kMaster;
    if (!s.on[m])
        add_silence_reason(why, size, "master off");
    if (!(s.faders[m] > 0.0f))
        add_silence_reason(why, size, "master fader 0");
    bool on = false, heard = false;
    for (int t = 0; t < MixerEngine::kTracks; ++t)
        if (s.on[t])
        {
            on = true;
            heard = heard || s.gains[t] > 0.0f;
        }
    if (!on)
        add_silence_reason(why, size, "no track on");
    else if (!heard && s.faders[m] > 0.0f)
        add_silence_reason(why, size, "fader 0 on every track that is on");
}

// ---- meters (scheduler thread) ----

void vdm_meters(t_vdm* x, t_symbol*, long, t_atom*)
{
    MixerEngine* e = x->engine;
    if (e == nullptr)
        return;
    const MixerSettings s = e->settings();
    if (!s.on[kMaster])
        return;
    e->metersClear = false;
    for (int t = 0; t < kTracks; ++t)
    {
        if (!s.on[t])
            continue; // its lists in the patch keep their last values
        const int count = s.modes[t] > 2 ? 4 : 2;
        sendPeaks(x->outlets[1 + 2 * t], lists[2 * t], &e->prePeaks[4 * t], count);
        sendPeaks(x->outlets[2 + 2 * t], lists[2 * t + 1], &e->postPeaks[4 * t], count);
    }
    const int count = s.modes[kMaster] > 2 ? 4 : 2;
    sendPeaks(x->outlets[13], lists[12], e->masterPre, count);
    sendPeaks(x->outlets[14], lists[13], e->masterPost, count);
}

// ---- dsp, perform ----

t_int* vdm_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_vdm*>(w[1]);
    if (x->engine != nullptr && !x->header.z_disabled && x->engine->process())
        schedule_delay(x, vdm_meters, 0, nullptr, 0, nullptr);
    return w + 3;
}

void vdm_dsp(t_vdm* x, t_signal** sp, short* count)
{
    if (x->engine == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
        if (count[i] <= 0)
            return;
    const long n = sp[0]->s_n;
    if (n <= 0 || n > INT32_MAX)
    {
        error("vdm~: vector size %ld is not 1 to %d", n, INT32_MAX);
        return;
    }
    float* in[MixerEngine::kInputs];
    float* out[4];
    for (int i = 0; i < MixerEngine::kInputs; ++i)
        in[i] = sp[i]->s_vec;
    for (int k = 0; k < 4; ++k)
        out[k] = sp[MixerEngine::kInputs + k]->s_vec;
    x->engine->startSignals(n, sp[0]->s_sr, in, out);
    dsp_add(vdm_perform, 2, x, n);
}

} // namespace

// ---- setup ----

int vdm_setup()
{
    setup(&vdm_class, vdm_new, vdm_free, static_cast<long>(sizeof(t_vdm)), nullptr, A_NOTHING);
    addmess(vdm_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(vdm_whysilent, "whysilent", A_CANT, A_NOTHING);
    addmess(vdm_fader, "fader", A_LONG, A_FLOAT, A_NOTHING);
    addmess(vdm_spat, "spat", A_LONG, A_LONG, A_NOTHING);
    addmess(vdm_on, "on", A_LONG, A_LONG, A_NOTHING);
    addmess(vdm_clearpeaks, "clearpeaks", A_NOTHING);
    addmess(vdm_state, "state", A_NOTHING);
    post("vdm~ (built Apr 18 2009 21:32:53)");
    z_add_signalmethod();
    return 0;
}
