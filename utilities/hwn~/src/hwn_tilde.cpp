// The host glue of hwn~: signal inlets for the first input, the second input and the
// input count (its first sample, 1 or 2); outlets from the left: four signals, a
// control outlet, the meter's list outlet and an integer outlet (the control and
// integer outlets are never sent to).
#include "hwn_tilde.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "host/host.h"
#include "hwn/HWNI.h"
#include "toolkit/LevelBound.h"
#include "toolkit/PeakMeter.h"
#include "toolkit/Saturating.h"

namespace
{

// ---- record ----

struct t_hwn
{
    MeteredObject meter; // header, engine (an HWNI), outlets [0] control, [1] the lists
    void* intOutlet;     // outlet [2]
    bool running;        // vectors are being processed; per object, not per module
};

t_class* hwn_class = nullptr;

HWNI* engine(t_hwn* x)
{
    return static_cast<HWNI*>(x->meter.engine);
}

// ---- new, free ----

t_hwn* hwn_new()
{
    auto* x = static_cast<t_hwn*>(newobject(hwn_class));
    x->meter.engine = new (std::nothrow) HWNI();
    x->running = false;
    peaks_init();
    z_dsp_setup(&x->meter.ob, 3);
    x->meter.ob.z_misc |= Z_NO_INPLACE;
    // Each new outlet lies left of the ones before it.
    x->intOutlet = intout(x);
    x->meter.outlets[1] = listout(x);
    x->meter.outlets[0] = outlet_new(x, nullptr);
    for (int k = 0; k < 4; ++k)
        outlet_new(x, "signal");
    return x;
}

void hwn_free(t_hwn* x)
{
    z_dsp_free(&x->meter.ob);
    delete engine(x);
    x->meter.engine = nullptr;
}

// ---- message handlers ----

void hwn_b(t_hwn* x, long flag)
{
    if (engine(x))
        engine(x)->blank = flag != 0;
}

void hwn_ins(t_hwn* x, long n)
{
    if (engine(x))
        engine(x)->inputCount = saturateToInt32(n);
}

void hwn_opt(t_hwn* x, long mode)
{
    if (engine(x))
        engine(x)->outputMode = static_cast<int16_t>(mode);
}

void hwn_cg(t_hwn* x, long k, double gain)
{
    if (!engine(x))
        return;
    // A gain beyond the bound would make the speaker's samples infinite.
    if (gainWithinBound("hwn~", "cg", gain))
        engine(x)->setChannelGain(k, static_cast<float>(gain));
}

void hwn_sp(t_hwn* x, long range, long position)
{
    if (engine(x) && !engine(x)->setStereoPan(range, position))
        error("hwn~: sp: range %ld is not above 0", range);
}

void hwn_spq(t_hwn* x, double px, double py)
{
    if (engine(x))
        engine(x)->setQuadPosition(static_cast<float>(px), static_cast<float>(py));
}

void hwn_clearpeaks(t_hwn* x)
{
    if (engine(x))
        peaks_clear(&x->meter);
}

void hwn_state(t_hwn*, long) {}

// Why the panner plays nothing, for the host that asks.
void hwn_whysilent(t_hwn* x, char* why, long size)
{
    if (!engine(x))
        return;
    if (engine(x)->blank)
        add_silence_reason(why, size, "blank");
    if (engine(x)->inputCount == 0)
        add_silence_reason(why, size, "input count (inlet 2) not 1 or 2");
}

// ---- dsp, perform ----

t_int* hwn_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_hwn*>(w[1]);
    HWNI* e = engine(x);
    if (e == nullptr)
        return w + 9;
    ++e->blockCounter;
    if (x->meter.ob.z_disabled)
    {
        if (x->running)
        {
            x->running = false;
            schedule_delay(&x->meter, peaks_out_silent, 0, nullptr, 0, nullptr);
        }
        return w + 9;
    }
    x->running = true;
    const auto* in1 = reinterpret_cast<const float*>(w[2]);
    const auto* in2 = reinterpret_cast<const float*>(w[3]);
    const auto* inputCount = reinterpret_cast<const float*>(w[4]);
    float* outs[4];
    for (int k = 0; k < 4; ++k)
        outs[k] = reinterpret_cast<float*>(w[5 + k]);
    e->inputCount = HWNI::inputCountOf(inputCount[0]);
    e->process(in1, in2, outs);
    if (peaks_due(&e->sampleCounter, e->peakInterval, e->vectorSize))
        peaks_measure(&x->meter, e, outs);
    return w + 9;
}

void hwn_dsp(t_hwn* x, t_signal** sp, short* count)
{
    HWNI* e = engine(x);
    if (e == nullptr || count[0] <= 0 || count[2] <= 0)
        return;
    for (int k = 3; k < 7; ++k)
        if (count[k] <= 0)
            return;
    e->setVectorSize(sp[0]->s_n);
    if (e->vectorSize == 0)
        return;
    e->sampleCounter = 0;
    e->peakInterval = peaks_interval(sp[0]->s_sr);
    // A second input without a connection is never read.
    float* in2 = count[1] > 0 ? sp[1]->s_vec : nullptr;
    dsp_add(hwn_perform, 8, x, sp[0]->s_vec, in2, sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec,
            sp[5]->s_vec, sp[6]->s_vec);
}

} // namespace

// ---- setup ----

int hwn_setup()
{
    setup(&hwn_class, hwn_new, hwn_free, static_cast<long>(sizeof(t_hwn)), nullptr, A_NOTHING);
    addmess(hwn_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(hwn_whysilent, "whysilent", A_CANT, A_NOTHING);
    addmess(hwn_b, "b", A_LONG, A_NOTHING);
    addmess(hwn_ins, "ins", A_LONG, A_NOTHING);
    addmess(hwn_opt, "opt", A_LONG, A_NOTHING);
    addmess(hwn_cg, "cg", A_LONG, A_FLOAT, A_NOTHING);
    addmess(hwn_sp, "sp", A_LONG, A_LONG, A_NOTHING);
    addmess(hwn_spq, "spq", A_FLOAT, A_FLOAT, A_NOTHING);
    addmess(hwn_clearpeaks, "clearpeaks", A_NOTHING);
    addmess(hwn_state, "state", A_LONG, A_NOTHING);
    post("hwn~ (built Apr 18 2009 21:33:05)");
    z_add_signalmethod();
    return 0;
}
