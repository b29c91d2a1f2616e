// The host glue of rk~: no signal inlets; outlets from the left: the mix, the status
// (sample 0), two control outlets never sent to, the "beat" lists and the "taal" lists.
#include "rk_tilde.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ReportRing.h"
#include "host/host.h"
#include "structtext/decodeFromAlpha.h"
#include "structtext/strutil.h"
#include "taal/BeatListener.h"
#include "taal/RKI.h"
#include "toolkit/LevelBound.h"
#include "toolkit/TuningRules.h"

namespace
{

// Vector lengths reach the players as 16-bit counts.
const long kLongestVector = 32767;

t_symbol* const s_taal = gensym("taal");
t_symbol* const s_beat = gensym("beat");
t_symbol* const s_none = gensym("none");
t_symbol* const s_blank = gensym(" ");

// The clearing report, [-1, " "]: never changed, so the scheduler may keep it.
t_atom* clearAtoms()
{
    static t_atom atoms[2];
    static const bool made = []
    {
        atom_setlong(&atoms[0], -1);
        atom_setsym(&atoms[1], s_blank);
        return true;
    }();
    (void)made;
    return atoms;
}

// ---- record ----

class MspBeatListener;

struct t_rk
{
    t_pxobject header;
    RKI* engine;
    void** outlets; // [0] and [1] never sent to, [2] beat lists, [3] taal lists
    MspBeatListener* listener;
    ReportRing* reports;
};

t_class* rk_class = nullptr;

void rk_beatout(t_rk* x, t_symbol*, long argc, t_atom* argv);
void rk_taalout(t_rk* x, t_symbol*, long argc, t_atom* argv);

// Hands every report to the scheduler in a record of the object's own; the player
// calls it on the audio thread, a selection (taalChanged) on a message thread.
class MspBeatListener : public BeatListener
{
public:
    explicit MspBeatListener(t_rk* x) : owner(x) {}

    void beat(int beatNumber, const char*, t_symbol** symbolCache, const char* label) override
    {
        ReportRecord* r = owner->reports->claim();
        if (r == nullptr)
            return;
        atom_setlong(&r->atoms[0], beatNumber);
        r->texts[0] = label;
        r->symbolCache = symbolCache;
        // A refused report is lost, but never its record.
        if (!schedule_delay(owner, rk_beatout, 0, nullptr, 2, r->atoms))
            owner->reports->release(r);
    }

    void stop() override { schedule_delay(owner, rk_beatout, 0, nullptr, 2, clearAtoms()); }

    void taalChanged(RKxTL* taal, TaalPhrase* phrase) override
    {
        const RKI::TaalInfo info = owner->engine->getTaalInfo(taal, phrase);
        ReportRecord* r = owner->reports->claim();
        if (r == nullptr)
            return;
        r->texts[0] = info.name;
        r->texts[1] = info.description;
        r->texts[2] = info.divisions;
        r->texts[3] = info.layaName;
        r->texts[4] = info.displayText;
        atom_setlong(&r->atoms[5], info.beats);
        atom_setlong(&r->atoms[6], info.minTempo);
        atom_setlong(&r->atoms[7], info.maxTempo);
        if (!schedule_delay(owner, rk_taalout, 0, nullptr, 8, r->atoms))
            owner->reports->release(r);
    }

    t_rk* owner;
};

// A slot's label symbol is made once and kept in the phrase's cache. A beat reported
// without its label (at the faster tempos) sends the empty symbol and keeps nothing,
// so that the label shows again once the tempo allows it.
t_symbol* labelSymbol(const char* label, t_symbol** cache)
{
    if (cache == nullptr)
        return s_none;
    if (label == nullptr || label[0] == '\0')
        return gensym("");
    if (*cache == nullptr)
        *cache = gensym(label);
    return *cache;
}

void rk_beatout(t_rk* x, t_symbol*, long argc, t_atom* argv)
{
    ReportRecord* r = x->reports->recordOf(argv);
    if (r != nullptr)
        atom_setsym(&argv[1], labelSymbol(r->texts[0], r->symbolCache));
    outlet_list(x->outlets[2], s_beat, argc, argv);
    if (r != nullptr)
        x->reports->release(r);
}

void rk_taalout(t_rk* x, t_symbol*, long argc, t_atom* argv)
{
    ReportRecord* r = x->reports->recordOf(argv);
    if (r == nullptr)
        return;
    for (int i = 0; i < 5; ++i)
        atom_setsym(&argv[i], gensym(r->texts[i]));
    outlet_list(x->outlets[3], s_taal, argc, argv);
    x->reports->release(r);
    // Sent after a switch too: the vector that made it has moved on from the phrase
    // before, whose sounds can go now, off the audio thread.
    x->engine->releaseSwitchedFrom();
}

// A level beyond the bound, or not a number, would make later samples infinite or NaN.
bool levelOk(const char* message, double level)
{
    return levelWithinBound("rk~", message, level);
}

// A tuning component beyond 16 bits would wrap round to another pitch.
bool tuningOk(const char* message, long value)
{
    return tuningWithinRange("rk~", message, value);
}

// ---- the loader: a selection's tap sounds read off the message side ----

void rk_loaded(t_rk* x, t_symbol*, long, t_atom*)
{
    if (x->engine)
        x->engine->finishLoads();
}

bool rk_wake(t_object* x)
{
    return schedule_delay(reinterpret_cast<t_rk*>(x), rk_loaded, 0, nullptr, 0, nullptr);
}

// ---- new, free ----

t_rk* rk_new()
{
    auto* x = static_cast<t_rk*>(newobject(rk_class));
    x->engine = new RKI();
    x->engine->loads.setOwner(&x->header.z_ob, rk_wake);
    x->outlets = new void*[4];
    // Each new outlet lies left of the ones before it.
    x->outlets[3] = listout(x);
    x->outlets[2] = intout(x);
    x->outlets[1] = listout(x);
    x->outlets[0] = outlet_new(x, nullptr);
    outlet_status(outlet_new(x, "signal")); // 1: the status sample
    outlet_new(x, "signal");
    z_dsp_setup(&x->header, 0);
    x->reports = new ReportRing();
    x->listener = new MspBeatListener(x);
    x->engine->setListener(x->listener);
    return x;
}

// The host has cancelled the object's queued reports before this is called; closing
// the ring keeps any more from being queued while the object goes.
void rk_free(t_rk* x)
{
    x->reports->close();
    z_dsp_free(&x->header);
    delete x->engine;
    x->engine = nullptr;
    delete x->listener;
    delete[] x->outlets;
    delete x->reports;
}

// ---- message handlers ----

void rk_spg(t_rk* x, t_symbol* name)
{
    if (x->engine)
        x->engine->setProgram(name->s_name);
}

void rk_oofi(t_rk* x, long k, long on)
{
    if (x->engine)
        x->engine->setInstrumentOn(k, on != 0);
}

void rk_ffs(t_rk* x, long k, double level)
{
    if (x->engine && levelOk("ffs", level))
        x->engine->setInstrumentFader(k, static_cast<float>(level));
}

void rk_sf(t_rk* x, double level)
{
    if (x->engine && levelOk("sf", level))
        x->engine->setLevel(static_cast<float>(level));
}

void rk_sb(t_rk* x, double bpm)
{
    if (x->engine)
        x->engine->setTempo(static_cast<float>(bpm));
}

void rk_r(t_rk* x)
{
    if (x->engine)
        x->engine->restart();
}

void rk_st(t_rk* x, t_symbol* code)
{
    if (!x->engine)
        return;
    // Two letters a byte; a last unpaired letter is ignored. Any other letter would
    // decode to bytes that name nothing a user could read.
    for (const char* c = code->s_name; *c != '\0'; ++c)
        if (*c < 'A' || *c > 'P')
        {
            error("st takes the taal's name in letter pairs; hostrun --taals lists them");
            return;
        }
    const int letters = static_cast<int>(std::min<std::size_t>(std::strlen(code->s_name), INT_MAX));
    int length = 0;
    char* name = decodeFromAlpha(reinterpret_cast<const unsigned char*>(code->s_name),
                                 letters - letters % 2, &length);
    if (name == nullptr)
        return;
    x->engine->selectTaal(name);
    // The decoded name is wiped before its memory goes back.
    secureZero(name, static_cast<std::size_t>(std::max(length, 0)));
    std::free(name);
}

void rk_sph(t_rk* x, long index)
{
    if (x->engine)
        x->engine->selectPhrase(index);
}

void rk_nsfs(t_rk* x, long k, long value)
{
    if (x->engine && tuningOk("nsfs", value))
        x->engine->setInstrumentSemitones(k, value);
}

void rk_ncfs(t_rk* x, long k, long value)
{
    if (x->engine && tuningOk("ncfs", value))
        x->engine->setInstrumentCents(k, value);
}

void rk_ntfs(t_rk* x, long k, long value)
{
    if (x->engine && tuningOk("ntfs", value))
        x->engine->setInstrumentTenths(k, value);
}

void rk_nsfg(t_rk* x, long value)
{
    if (x->engine && tuningOk("nsfg", value))
        x->engine->setGlobalSemitones(value);
}

void rk_ncfg(t_rk* x, long value)
{
    if (x->engine && tuningOk("ncfg", value))
        x->engine->setGlobalCents(value);
}

void rk_ntfg(t_rk* x, long value)
{
    if (x->engine && tuningOk("ntfg", value))
        x->engine->setGlobalTenths(value);
}

void rk_nsfgt(t_rk* x, long value)
{
    if (x->engine && tuningOk("nsfgt", value))
        x->engine->setTranspositionSemitones(value);
}

void rk_ncfgt(t_rk* x, long value)
{
    if (x->engine && tuningOk("ncfgt", value))
        x->engine->setTranspositionCents(value);
}

void rk_ntfgt(t_rk* x, long value)
{
    if (x->engine && tuningOk("ntfgt", value))
        x->engine->setTranspositionTenths(value);
}

void rk_q(t_rk* x, long quality)
{
    if (x->engine)
        x->engine->setQuality(quality);
}

void rk_b(t_rk* x, long flag)
{
    if (x->engine)
        x->engine->setBypass(flag != 0);
}

void rk_state(t_rk* x, long flag)
{
    if (x->engine)
        x->engine->setState(flag != 0);
}

// Why the tabla plays nothing, for the host that asks.
void rk_whysilent(t_rk* x, char* why, long size)
{
    if (!x->engine)
        return;
    const RKxG& g = *x->engine->generator;
    if (g.bypass)
        add_silence_reason(why, size, "bypassed");
    if (g.player.phrase.load() == nullptr && !g.hasPendingSelection())
        add_silence_reason(why, size, "no taal");
    if (g.generalLevel == 0.0f)
        add_silence_reason(why, size, "level 0");
    bool anyOn = false;
    for (const auto& on : g.instrumentSwitches)
        anyOn = anyOn || on != 0;
    if (!anyOn)
        add_silence_reason(why, size, "every instrument off");
}

// ---- dsp, perform ----

t_int* rk_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_rk*>(w[1]);
    if (x->engine != nullptr)
    {
        float* signals[2] = {reinterpret_cast<float*>(w[3]), reinterpret_cast<float*>(w[4])};
        // What a vector that the engine does not render reports.
        signals[1][0] = 3.0f;
        x->engine->performVector(x->header.z_disabled != 0, signals);
    }
    return w + 6;
}

void rk_dsp(t_rk* x, t_signal** sp, short* count)
{
    if (x->engine == nullptr || count[0] <= 0 || count[1] <= 0)
        return;
    const long n = sp[0]->s_n;
    if (n < 1 || n > kLongestVector)
    {
        error("rk~: vector size %ld is not 1 to %ld", n, kLongestVector);
        return;
    }
    x->engine->startSignals(sp[0]->s_sr, static_cast<int>(n));
    dsp_add(rk_perform, 5, x, 1, sp[0]->s_vec, sp[1]->s_vec, n);
}

} // namespace

// ---- setup ----

int rk_setup()
{
    clearAtoms();
    setup(&rk_class, rk_new, rk_free, static_cast<long>(sizeof(t_rk)), nullptr, A_NOTHING);
    addmess(rk_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(rk_whysilent, "whysilent", A_CANT, A_NOTHING);
    addmess(rk_spg, "spg", A_SYM, A_NOTHING);
    addmess(rk_oofi, "oofi", A_LONG, A_LONG, A_NOTHING);
    addmess(rk_ffs, "ffs", A_LONG, A_FLOAT, A_NOTHING);
    addmess(rk_sf, "sf", A_FLOAT, A_NOTHING);
    addmess(rk_sb, "sb", A_FLOAT, A_NOTHING);
    addmess(rk_r, "r", A_NOTHING);
    addmess(rk_st, "st", A_SYM, A_NOTHING);
    addmess(rk_sph, "sph", A_LONG, A_NOTHING);
    addmess(rk_nsfs, "nsfs", A_LONG, A_LONG, A_NOTHING);
    addmess(rk_ncfs, "ncfs", A_LONG, A_LONG, A_NOTHING);
    addmess(rk_ntfs, "ntfs", A_LONG, A_LONG, A_NOTHING);
    addmess(rk_nsfg, "nsfg", A_LONG, A_NOTHING);
    addmess(rk_ncfg, "ncfg", A_LONG, A_NOTHING);
    addmess(rk_ntfg, "ntfg", A_LONG, A_NOTHING);
    addmess(rk_nsfgt, "nsfgt", A_LONG, A_NOTHING);
    addmess(rk_ncfgt, "ncfgt", A_LONG, A_NOTHING);
    addmess(rk_ntfgt, "ntfgt", A_LONG, A_NOTHING);
    addmess(rk_q, "q", A_LONG, A_NOTHING);
    addmess(rk_b, "b", A_LONG, A_NOTHING);
    addmess(rk_state, "state", A_LONG, A_NOTHING);
    post("rk~ (built Apr 18 2009 21:33:27)");
    z_add_signalmethod();
    // The definitions are read as the module is set up, so that a box made while a
    // live patch plays waits for nothing.
    RKI::getTaalBook();
    return 0;
}
