// The host glue of vd~: no signal inlets; four signal outlets, a control outlet and
// the meter's list outlet, from left to right.
#include "vd_tilde.h"

#include "host/host.h"
#include "tampura/DroneMessages.h"
#include "tampura/VDI.h"
#include "toolkit/PeakMeter.h"
#include "toolkit/TuningRules.h"

namespace
{

// ---- record ----

struct t_vd
{
    MeteredObject meter; // header, engine (a VDI), outlets; the meter reads it
    bool running;        // vectors are being processed; per object, not per module
};

t_class* vd_class = nullptr;

VDI* engine(t_vd* x)
{
    return static_cast<VDI*>(x->meter.engine);
}

bool stringNumberOk(const char* message, long k)
{
    return ::stringNumberOk("vd~", message, k);
}

bool levelOk(const char* message, double level)
{
    return ::levelOk("vd~", message, level);
}

// A tuning component beyond 16 bits would wrap round to another pitch.
bool tuningOk(const char* message, long value)
{
    return tuningWithinRange("vd~", message, value);
}

// ---- the loader: sound files read off the message side ----

void vd_loaded(t_vd* x, t_symbol*, long, t_atom*)
{
    if (engine(x))
        engine(x)->finishLoads();
}

bool vd_wake(t_object* x)
{
    return schedule_delay(reinterpret_cast<t_vd*>(x), vd_loaded, 0, nullptr, 0, nullptr);
}

// ---- new, free ----

t_vd* vd_new()
{
    auto* x = static_cast<t_vd*>(newobject(vd_class));
    x->meter.engine = new VDI();
    engine(x)->loads.setOwner(&x->meter.ob.z_ob, vd_wake);
    x->running = false;
    peaks_init();
    x->meter.outlets[1] = listout(x);
    x->meter.outlets[0] = outlet_new(x, nullptr);
    for (int j = 0; j < 4; ++j)
        outlet_new(x, "signal");
    z_dsp_setup(&x->meter.ob, 0);
    return x;
}

void vd_free(t_vd* x)
{
    z_dsp_free(&x->meter.ob);
    delete engine(x);
    x->meter.engine = nullptr;
}

// ---- message handlers ----

void vd_clearpeaks(t_vd* x)
{
    peaks_clear(&x->meter);
}

void vd_ds(t_vd* x)
{
    if (engine(x))
        engine(x)->restartCycle();
}

void vd_sffs(t_vd* x, long k, t_symbol* name)
{
    if (engine(x) && stringNumberOk("sffs", k))
        engine(x)->selectFile(k, name->s_name);
}

void vd_oofs(t_vd* x, long k, long on)
{
    if (engine(x) && stringNumberOk("oofs", k))
        engine(x)->setOn(k, on != 0);
}

void vd_ffs(t_vd* x, long k, double level)
{
    if (engine(x) && stringNumberOk("ffs", k) && levelOk("ffs", level))
        engine(x)->setFader(k, static_cast<float>(level));
}

void vd_ffa(t_vd* x, double level)
{
    if (engine(x) && levelOk("ffa", level))
        engine(x)->setGeneralFader(static_cast<float>(level));
}

void vd_nlfs(t_vd* x, long k, long ms)
{
    if (engine(x) && stringNumberOk("nlfs", k))
        engine(x)->setNoteLength(k, ms);
}

void vd_ts(t_vd* x, long percent)
{
    if (engine(x))
        engine(x)->setSpeed(percent);
}

void vd_tf(t_vd* x, double value)
{
    if (engine(x))
        engine(x)->setFuzzy(static_cast<float>(value));
}

void vd_nsfs(t_vd* x, long k, long value)
{
    if (engine(x) && stringNumberOk("nsfs", k) && tuningOk("nsfs", value))
        engine(x)->setStringSemitones(k, value);
}

void vd_ncfs(t_vd* x, long k, long value)
{
    if (engine(x) && stringNumberOk("ncfs", k) && tuningOk("ncfs", value))
        engine(x)->setStringCents(k, value);
}

void vd_ntfs(t_vd* x, long k, long value)
{
    if (engine(x) && stringNumberOk("ntfs", k) && tuningOk("ntfs", value))
        engine(x)->setStringTenths(k, value);
}

void vd_nsfg(t_vd* x, long value)
{
    if (engine(x) && tuningOk("nsfg", value))
        engine(x)->setSemitones(value);
}

void vd_ncfg(t_vd* x, long value)
{
    if (engine(x) && tuningOk("ncfg", value))
        engine(x)->setCents(value);
}

void vd_ntfg(t_vd* x, long value)
{
    if (engine(x) && tuningOk("ntfg", value))
        engine(x)->setTenths(value);
}

void vd_nsfgt(t_vd* x, long value)
{
    if (engine(x) && tuningOk("nsfgt", value))
        engine(x)->setGlobalSemitones(value);
}

void vd_ncfgt(t_vd* x, long value)
{
    if (engine(x) && tuningOk("ncfgt", value))
        engine(x)->setGlobalCents(value);
}

void vd_ntfgt(t_vd* x, long value)
{
    if (engine(x) && tuningOk("ntfgt", value))
        engine(x)->setGlobalTenths(value);
}

void vd_q(t_vd* x, long quality)
{
    if (engine(x))
        engine(x)->setQuality(quality);
}

void vd_b(t_vd* x, long flag)
{
    if (engine(x))
        engine(x)->setBypass(flag != 0);
}

void vd_state(t_vd* x, long flag)
{
    if (engine(x))
        engine(x)->setState(flag != 0);
}

void vd_opt(t_vd* x, long mode)
{
    if (engine(x))
        engine(x)->outputMode = static_cast<int16_t>(mode);
}

void vd_cg(t_vd* x, long channel, double gain)
{
    if (engine(x) && gainOk("vd~", "cg", gain))
        engine(x)->setChannelGain(channel, static_cast<float>(gain));
}

void vd_sp(t_vd* x, long range, long position)
{
    if (!engine(x))
        return;
    if (range <= 0)
        error("vd~: sp: range %ld is not above 0", range);
    engine(x)->setStereoPan(range, position);
}

void vd_whysilent(t_vd* x, char* why, long size)
{
    if (engine(x))
        tellSilence(*engine(x)->generator, why, size);
}

// ---- dsp, perform ----

t_int* vd_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_vd*>(w[1]);
    VDI* e = engine(x);
    if (e == nullptr)
        return w + 8;
    float* outs[4];
    for (int j = 0; j < 4; ++j)
        outs[j] = reinterpret_cast<float*>(w[3 + j]);
    if (e->performVector(x->meter.ob.z_disabled != 0, outs))
    {
        x->running = true;
        if (peaks_due(&e->sampleCounter, e->peakInterval, e->vectorSize))
            peaks_measure(&x->meter, e, outs);
    }
    else if (x->running)
    {
        // Disabled: the meter shows silence, once.
        x->running = false;
        schedule_delay(&x->meter, peaks_out_silent, 0, nullptr, 0, nullptr);
    }
    return w + 8;
}

void vd_dsp(t_vd* x, t_signal** sp, short* count)
{
    VDI* e = engine(x);
    if (e == nullptr)
        return;
    for (int j = 0; j < 4; ++j)
        if (count[j] <= 0)
            return;
    const long n = sp[0]->s_n;
    if (!vectorSizeOk("vd~", n))
        return;
    e->startSignals(sp[0]->s_sr, n);
    dsp_add(vd_perform, 7, x, 1, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, n);
}

} // namespace

// ---- setup ----

int vd_setup()
{
    setup(&vd_class, vd_new, vd_free, static_cast<long>(sizeof(t_vd)), nullptr, A_NOTHING);
    addmess(vd_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(vd_whysilent, "whysilent", A_CANT, A_NOTHING);
    addmess(vd_clearpeaks, "clearpeaks", A_NOTHING);
    addmess(vd_ds, "ds", A_NOTHING);
    addmess(vd_sffs, "sffs", A_LONG, A_SYM, A_NOTHING);
    addmess(vd_oofs, "oofs", A_LONG, A_LONG, A_NOTHING);
    addmess(vd_ffs, "ffs", A_LONG, A_FLOAT, A_NOTHING);
    addmess(vd_ffa, "ffa", A_FLOAT, A_NOTHING);
    addmess(vd_nlfs, "nlfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vd_ts, "ts", A_LONG, A_NOTHING);
    addmess(vd_tf, "tf", A_FLOAT, A_NOTHING);
    addmess(vd_nsfs, "nsfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vd_ncfs, "ncfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vd_ntfs, "ntfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vd_nsfg, "nsfg", A_LONG, A_NOTHING);
    addmess(vd_ncfg, "ncfg", A_LONG, A_NOTHING);
    addmess(vd_ntfg, "ntfg", A_LONG, A_NOTHING);
    addmess(vd_nsfgt, "nsfgt", A_LONG, A_NOTHING);
    addmess(vd_ncfgt, "ncfgt", A_LONG, A_NOTHING);
    addmess(vd_ntfgt, "ntfgt", A_LONG, A_NOTHING);
    addmess(vd_q, "q", A_LONG, A_NOTHING);
    addmess(vd_b, "b", A_LONG, A_NOTHING);
    addmess(vd_state, "state", A_LONG, A_NOTHING);
    addmess(vd_opt, "opt", A_LONG, A_NOTHING);
    addmess(vd_cg, "cg", A_LONG, A_FLOAT, A_NOTHING);
    addmess(vd_sp, "sp", A_LONG, A_LONG, A_NOTHING);
    post("vd~ (built Apr 18 2009 21:33:44)");
    z_add_signalmethod();
    return 0;
}
