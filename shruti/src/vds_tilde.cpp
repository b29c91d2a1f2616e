// vds~: the shruti box. No signal inlets; outlets from the left: the left mix, the
// right mix, the status (sample 0), one signal outlet never written, and a control
// outlet never sent to.
#include "vds_tilde.h"

#include "host/host.h"
#include "shruti/VDSI.h"
#include "tampura/DroneMessages.h"
#include "toolkit/TuningRules.h"

namespace
{

// ---- record ----

struct t_vds
{
    t_pxobject header;
    VDSI* engine;
    void* outlets[1]; // the control outlet
};

t_class* vds_class = nullptr;

VDSI* engine(t_vds* x)
{
    return x->engine;
}

bool stringNumberOk(const char* message, long k)
{
    return ::stringNumberOk("vds~", message, k);
}

bool levelOk(const char* message, double level)
{
    return ::levelOk("vds~", message, level);
}

// A tuning component beyond 16 bits would wrap round to another pitch.
bool tuningOk(const char* message, long value)
{
    return tuningWithinRange("vds~", message, value);
}

// ---- the loader: sound files read off the message side ----

void vds_loaded(t_vds* x, t_symbol*, long, t_atom*)
{
    if (engine(x))
        engine(x)->finishLoads();
}

bool vds_wake(t_object* x)
{
    return schedule_delay(reinterpret_cast<t_vds*>(x), vds_loaded, 0, nullptr, 0, nullptr);
}

// ---- new, free ----

t_vds* vds_new()
{
    auto* x = static_cast<t_vds*>(newobject(vds_class));
    x->engine = new VDSI();
    engine(x)->loads.setOwner(&x->header.z_ob, vds_wake);
    // Each new outlet lies left of the ones before it.
    x->outlets[0] = outlet_new(x, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        void* outlet = outlet_new(x, "signal");
        if (i == 1) // outlet 2: the status sample
            outlet_status(outlet);
    }
    z_dsp_setup(&x->header, 0);
    return x;
}

void vds_free(t_vds* x)
{
    z_dsp_free(&x->header);
    delete engine(x);
    x->engine = nullptr;
}

// ---- message handlers ----

void vds_sffs(t_vds* x, long k, t_symbol* name)
{
    if (engine(x) && stringNumberOk("sffs", k))
        engine(x)->selectFile(k, name->s_name);
}

void vds_oofs(t_vds* x, long k, long on)
{
    if (engine(x) && stringNumberOk("oofs", k))
        engine(x)->setOn(k, on != 0);
}

void vds_ffs(t_vds* x, long k, double level)
{
    if (engine(x) && stringNumberOk("ffs", k) && levelOk("ffs", level))
        engine(x)->setFader(k, static_cast<float>(level));
}

void vds_ffa(t_vds* x, double level)
{
    if (engine(x) && levelOk("ffa", level))
        engine(x)->setGeneralFader(static_cast<float>(level));
}

void vds_nsfs(t_vds* x, long k, long value)
{
    if (engine(x) && stringNumberOk("nsfs", k) && tuningOk("nsfs", value))
        engine(x)->setStringSemitones(k, value);
}

void vds_ncfs(t_vds* x, long k, long value)
{
    if (engine(x) && stringNumberOk("ncfs", k) && tuningOk("ncfs", value))
        engine(x)->setStringCents(k, value);
}

void vds_ntfs(t_vds* x, long k, long value)
{
    if (engine(x) && stringNumberOk("ntfs", k) && tuningOk("ntfs", value))
        engine(x)->setStringTenths(k, value);
}

void vds_nsfg(t_vds* x, long value)
{
    if (engine(x) && tuningOk("nsfg", value))
        engine(x)->setSemitones(value);
}

void vds_ncfg(t_vds* x, long value)
{
    if (engine(x) && tuningOk("ncfg", value))
        engine(x)->setCents(value);
}

void vds_ntfg(t_vds* x, long value)
{
    if (engine(x) && tuningOk("ntfg", value))
        engine(x)->setTenths(value);
}

void vds_nsfgt(t_vds* x, long value)
{
    if (engine(x) && tuningOk("nsfgt", value))
        engine(x)->setGlobalSemitones(value);
}

void vds_ncfgt(t_vds* x, long value)
{
    if (engine(x) && tuningOk("ncfgt", value))
        engine(x)->setGlobalCents(value);
}

void vds_ntfgt(t_vds* x, long value)
{
    if (engine(x) && tuningOk("ntfgt", value))
        engine(x)->setGlobalTenths(value);
}

void vds_q(t_vds* x, long quality)
{
    if (engine(x))
        engine(x)->setQuality(quality);
}

void vds_b(t_vds* x, long flag)
{
    if (engine(x))
        engine(x)->setBypass(flag != 0);
}

void vds_state(t_vds* x, long state)
{
    if (engine(x))
        engine(x)->setState(state);
}

void vds_whysilent(t_vds* x, char* why, long size)
{
    if (engine(x))
        tellSilence(*engine(x)->generator, why, size);
}

// ---- dsp, perform ----

t_int* vds_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_vds*>(w[1]);
    VDSI* e = engine(x);
    if (e == nullptr)
        return w + 7;
    float* outs[3];
    for (int j = 0; j < 3; ++j)
        outs[j] = reinterpret_cast<float*>(w[3 + j]);
    e->performVector(x->header.z_disabled != 0, outs);
    return w + 7;
}

void vds_dsp(t_vds* x, t_signal** sp, short* count)
{
    VDSI* e = engine(x);
    if (e == nullptr)
        return;
    // The mix and status outlets must be connected; the fourth outlet need not be.
    for (int j = 0; j < 3; ++j)
        if (count[j] <= 0)
            return;
    const long n = sp[0]->s_n;
    if (!vectorSizeOk("vds~", n))
        return;
    e->startSignals(sp[0]->s_sr, n);
    dsp_add(vds_perform, 6, x, 1, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, n);
}

} // namespace

// ---- setup ----

int vds_setup()
{
    setup(&vds_class, vds_new, vds_free, sizeof(t_vds), nullptr, A_NOTHING);
    addmess(vds_sffs, "sffs", A_LONG, A_SYM, A_NOTHING);
    addmess(vds_oofs, "oofs", A_LONG, A_LONG, A_NOTHING);
    addmess(vds_ffs, "ffs", A_LONG, A_FLOAT, A_NOTHING);
    addmess(vds_ffa, "ffa", A_FLOAT, A_NOTHING);
    addmess(vds_nsfs, "nsfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vds_ncfs, "ncfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vds_ntfs, "ntfs", A_LONG, A_LONG, A_NOTHING);
    addmess(vds_nsfg, "nsfg", A_LONG, A_NOTHING);
    addmess(vds_ncfg, "ncfg", A_LONG, A_NOTHING);
    addmess(vds_ntfg, "ntfg", A_LONG, A_NOTHING);
    addmess(vds_nsfgt, "nsfgt", A_LONG, A_NOTHING);
    addmess(vds_ncfgt, "ncfgt", A_LONG, A_NOTHING);
    addmess(vds_ntfgt, "ntfgt", A_LONG, A_NOTHING);
    addmess(vds_q, "q", A_LONG, A_NOTHING);
    addmess(vds_b, "b", A_LONG, A_NOTHING);
    addmess(vds_state, "state", A_LONG, A_NOTHING);
    addmess(vds_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(vds_whysilent, "whysilent", A_CANT, A_NOTHING);
    post("vds~ (built Apr 18 2009 21:34:00)");
    z_add_signalmethod();
    return 0;
}
