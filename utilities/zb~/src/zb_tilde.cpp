// The host glue of zb~: no signal inlets; outlets from the left: the clicks of the
// beats no "beatOn" slot names, the clicks of slots 1 to 4, and the control outlet
// with the number of every counted beat.
#include "zb_tilde.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "host/host.h"
#include "zb/ZBI.h"

namespace
{

// ---- record ----

class MspBeatListener;

struct t_zb
{
    t_pxobject header;
    ZBI* engine;
    void* outlets[1]; // the control outlet
    MspBeatListener* listener;
};

t_class* zb_class = nullptr;

void zb_beatout(t_zb* x, t_symbol*, long, t_atom*);

// Sends each counted beat's number from the scheduler. Each object keeps its own
// number; two beats before the scheduler runs send the later one twice.
class MspBeatListener : public SimpleBeatListener
{
public:
    explicit MspBeatListener(t_zb* x) : object_(x) {}

    void beat(int beatNumber) override
    {
        number.store(beatNumber, std::memory_order_release);
        schedule_delay(object_, zb_beatout, 0, nullptr, 0, nullptr);
    }

    std::atomic<long> number{0};

private:
    t_zb* object_;
};

void zb_beatout(t_zb* x, t_symbol*, long, t_atom*)
{
    if (x->listener != nullptr)
        outlet_int(x->outlets[0], x->listener->number.load(std::memory_order_acquire));
}

// ---- new, free ----

t_zb* zb_new()
{
    auto* x = static_cast<t_zb*>(newobject(zb_class));
    x->engine = new (std::nothrow) ZBI();
    // Each new outlet lies left of the ones before it.
    x->outlets[0] = outlet_new(x, nullptr);
    for (int k = 0; k < 5; ++k)
        outlet_new(x, "signal");
    z_dsp_setup(&x->header, 0);
    x->listener = new (std::nothrow) MspBeatListener(x);
    if (x->engine != nullptr)
        x->engine->setListener(x->listener);
    return x;
}

void zb_free(t_zb* x)
{
    z_dsp_free(&x->header);
    delete x->engine;
    x->engine = nullptr;
    delete x->listener;
    x->listener = nullptr;
}

// ---- message handlers ----

void zb_beatOn(t_zb* x, long slot, long beat)
{
    if (x->engine)
        x->engine->setBeatOn(slot, beat);
}

void zb_tempo(t_zb* x, long bpm)
{
    if (x->engine)
        x->engine->setTempo(bpm);
}

void zb_beats(t_zb* x, long n)
{
    if (x->engine)
        x->engine->setBeats(n);
}

void zb_onOff(t_zb* x, long flag)
{
    if (x->engine)
        x->engine->setOnOff(flag != 0);
}

void zb_beatLength(t_zb* x, long ms)
{
    if (x->engine)
        x->engine->setBeatLength(ms);
}

void zb_restart(t_zb* x)
{
    if (x->engine)
        x->engine->restart();
}

// Why the metronome plays nothing, for the host that asks.
void zb_whysilent(t_zb* x, char* why, long size)
{
    if (x->engine && !x->engine->state.on)
        add_silence_reason(why, size, "stopped");
}

// ---- dsp, perform ----

t_int* zb_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_zb*>(w[1]);
    if (x->engine != nullptr)
    {
        float* signals[5];
        for (int k = 0; k < 5; ++k)
            signals[k] = reinterpret_cast<float*>(w[3 + k]);
        x->engine->performVector(x->header.z_disabled != 0, signals);
    }
    return w + 8;
}

void zb_dsp(t_zb* x, t_signal** sp, short* count)
{
    if (x->engine == nullptr || count[0] <= 0)
        return;
    const long n = sp[0]->s_n;
    if (n <= 0 || n > INT32_MAX)
    {
        error("zb~: vector size %ld is not 1 to %d", n, INT32_MAX);
        return;
    }
    x->engine->startSignals(sp[0]->s_sr, static_cast<int>(n));
    dsp_add(zb_perform, 7, x, 1, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
            sp[4]->s_vec);
}

} // namespace

// ---- setup ----

int zb_setup()
{
    setup(&zb_class, zb_new, zb_free, static_cast<long>(sizeof(t_zb)), nullptr, A_NOTHING);
    addmess(zb_dsp, "dsp", A_CANT, A_NOTHING);
    addmess(zb_whysilent, "whysilent", A_CANT, A_NOTHING);
    addmess(zb_beatOn, "beatOn", A_LONG, A_LONG, A_NOTHING);
    addmess(zb_tempo, "tempo", A_LONG, A_NOTHING);
    addmess(zb_beats, "beats", A_LONG, A_NOTHING);
    addmess(zb_onOff, "onOff", A_LONG, A_NOTHING);
    addmess(zb_beatLength, "beatLength", A_LONG, A_NOTHING);
    addmess(zb_restart, "restart", A_NOTHING);
    post("zb~ (built Apr 18 2009 21:33:01)");
    z_add_signalmethod();
    return 0;
}
