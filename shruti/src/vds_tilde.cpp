// vds~: the shruti box. No signal inlets; outlets from the left: the left mix, the
// right mix, the status (sample 0), one signal outlet never written, and a control
// outlet never sent to.
#include "vds_tilde.h"

#include "host/host.h"
#include "shruti/VDSI.h"

namespace
{

// Vector lengths reach the string players as 16-bit counts.
const long kLongestVector = 32767;

struct t_vds
{
    t_pxobject header;
    VDSI* engine;
    void* outlets[1]; // the control outlet
};

t_class* vds_class = nullptr;

void* vds_new()
{
    auto* x = static_cast<t_vds*>(newobject(vds_class));
    x->engine = new VDSI();
    // Each new outlet lies left of the ones before it.
    x->outlets[0] = outlet_new(x, nullptr);
    for (int i = 0; i < 4; ++i)
        outlet_new(x, "signal");
    z_dsp_setup(&x->header, 0);
    return x;
}

void vds_free(t_vds* x)
{
    z_dsp_free(&x->header);
    delete x->engine;
    x->engine = nullptr;
}

// ---- messages ----

void vds_sffs(t_vds* x, long string, t_symbol* name)
{
    if (x->engine)
        x->engine->selectFile(string, name->s_name);
}

void vds_oofs(t_vds* x, long string, long on)
{
    if (x->engine)
        x->engine->setOn(string, on != 0);
}

void vds_ffs(t_vds* x, long string, double level)
{
    if (x->engine)
        x->engine->setFader(string, static_cast<float>(level));
}

void vds_ffa(t_vds* x, double level)
{
    if (x->engine)
        x->engine->setGeneralFader(static_cast<float>(level));
}

void vds_nsfs(t_vds* x, long string, long value)
{
    if (x->engine)
        x->engine->setStringSemitones(string, value);
}

void vds_ncfs(t_vds* x, long string, long value)
{
    if (x->engine)
        x->engine->setStringCents(string, value);
}

void vds_ntfs(t_vds* x, long string, long value)
{
    if (x->engine)
        x->engine->setStringTenths(string, value);
}

void vds_nsfg(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setSemitones(value);
}

void vds_ncfg(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setCents(value);
}

void vds_ntfg(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setTenths(value);
}

void vds_nsfgt(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setGlobalSemitones(value);
}

void vds_ncfgt(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setGlobalCents(value);
}

void vds_ntfgt(t_vds* x, long value)
{
    if (x->engine)
        x->engine->setGlobalTenths(value);
}

void vds_q(t_vds* x, long quality)
{
    if (x->engine)
        x->engine->setQuality(quality);
}

void vds_b(t_vds* x, long flag)
{
    if (x->engine)
        x->engine->setBypass(flag != 0);
}

void vds_state(t_vds* x, long state)
{
    if (x->engine)
        x->engine->setState(state);
}

// ---- signals ----

t_int* vds_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_vds*>(w[1]);
    if (x->engine)
    {
        float* signals[3] = {reinterpret_cast<float*>(w[3]), reinterpret_cast<float*>(w[4]),
                             reinterpret_cast<float*>(w[5])};
        x->engine->performVector(x->header.z_disabled != 0, signals);
    }
    return w + 7;
}

void vds_dsp(t_vds* x, t_signal** sp, short* count)
{
    if (!x->engine)
        return;
    // The mix and status outlets must be connected; the fourth outlet need not be.
    if (count[0] <= 0 || count[1] <= 0 || count[2] <= 0)
        return;
    const long n = sp[0]->s_n;
    if (n < 1 || n > kLongestVector)
        return;
    x->engine->startSignals(sp[0]->s_sr, static_cast<int>(n));
    dsp_add(vds_perform, 6, x, 1, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, n);
}

} // namespace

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
    post("vds~ (built Apr 18 2009 21:34:00)");
    z_add_signalmethod();
    return 0;
}
