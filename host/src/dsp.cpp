#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "internal.h"

using namespace host_internal;

namespace
{

struct Step
{
    t_object* x;
    bool gather;              // fill x's inlet vectors from their sources
    std::vector<t_int> words; // the routine, then its words
};

struct Dsp
{
    std::recursive_mutex mutex;
    std::atomic<bool> running{false};
    std::atomic<double> sample_rate{44100.0};
    std::atomic<long> vector_size{64};
    std::atomic<long> vectors{0};
    double start_time = 0.0;
    std::vector<Step> chain;
    t_object* adding = nullptr; // the object whose dsp method is running
    // Where dsp_addv puts routines while dsp_prepare calls a dsp method; the chain otherwise.
    std::vector<Step>* collecting = nullptr;
    std::vector<std::vector<float>> dac;
    bool reported_bad_return = false;
    std::vector<host::IdleSignalObject> idle;
    // The signal objects with signal outlets at the last dsp start, in signal order,
    // and those of them whose outlets have sent only zeros since.
    std::vector<t_object*> sounding_kind;
    std::vector<t_object*> quiet;
    bool sourced = false; // some object's inlets have been fed from another's outlets
};

Dsp& dsp()
{
    static Dsp* d = new Dsp;
    return *d;
}

std::vector<Outlet*> signal_outlets(t_object* x)
{
    std::vector<Outlet*> list;
    for (Outlet* o : data(x)->outlets)
        if (o->signal)
            list.push_back(o);
    return list;
}

// Signal objects take part once their box is in a patcher, so never half made.
bool in_graph(t_object* x)
{
    return is_signal_object(x) && data(x)->box != nullptr;
}

bool is_signal_connection(const Connection& c)
{
    t_host_data* d = data(c.to);
    return d != nullptr && d->signal_inlets > 0 && c.inlet < d->signal_inlets;
}

// Signal objects, each after the objects that feed it; creation order otherwise.
std::vector<t_object*> signal_order()
{
    std::vector<t_object*> all;
    for (t_object* x : live_objects())
        if (in_graph(x))
            all.push_back(x);
    std::map<t_object*, int> waiting;
    for (t_object* x : all)
        waiting[x] = 0;
    for (t_object* x : all)
        for (Outlet* o : signal_outlets(x))
            for (const Connection& c : o->connections)
                if (is_signal_connection(c) && waiting.count(c.to))
                    ++waiting[c.to];
    std::vector<t_object*> order;
    std::vector<bool> placed(all.size(), false);
    while (order.size() < all.size())
    {
        std::size_t pick = all.size();
        for (std::size_t i = 0; i < all.size() && pick == all.size(); ++i)
            if (!placed[i] && waiting[all[i]] == 0)
                pick = i;
        if (pick == all.size())
        {
            error("dsp: signal loop; the objects of the loop run in creation order");
            for (std::size_t i = 0; i < all.size(); ++i)
                if (!placed[i] && pick == all.size())
                    pick = i;
        }
        placed[pick] = true;
        t_object* x = all[pick];
        order.push_back(x);
        for (Outlet* o : signal_outlets(x))
            for (const Connection& c : o->connections)
                if (is_signal_connection(c) && waiting.count(c.to))
                    --waiting[c.to];
    }
    return order;
}

// Vectors are zeroed by memset, and made by copying zeros, never by a loop that fills
// them: the fuzz builds check and count every pass of such a loop, and the vectors of
// thousands of samples filled so were much of a message input's time.
void clear_samples(std::vector<float>& v, std::size_t from)
{
    if (v.size() > from)
        std::memset(v.data() + from, 0, (v.size() - from) * sizeof(float));
}

// n samples of silence; under the dsp lock.
const float* zeros(std::size_t n)
{
    static std::vector<float>* const block = new std::vector<float>;
    if (block->size() < n)
        block->resize(n);
    return block->data();
}

void prepare_vectors(t_object* x, long n, float sr)
{
    t_host_data* d = data(x);
    const std::size_t inlets = static_cast<std::size_t>(d->signal_inlets);
    const std::size_t outlets = signal_outlets(x).size();
    const auto length = static_cast<std::size_t>(n);
    const float* silence = zeros(length);
    // Each keeps its storage when it is long enough.
    d->in_vectors.resize(inlets);
    d->out_vectors.resize(outlets);
    for (std::vector<float>& v : d->in_vectors)
        v.assign(silence, silence + length);
    for (std::vector<float>& v : d->out_vectors)
        v.assign(silence, silence + length);
    d->signals.assign(inlets + outlets, t_signal{n, nullptr, sr});
    d->signal_list.assign(inlets + outlets, nullptr);
    for (std::size_t i = 0; i < inlets + outlets; ++i)
    {
        d->signals[i].s_vec =
            i < inlets ? d->in_vectors[i].data() : d->out_vectors[i - inlets].data();
        d->signal_list[i] = &d->signals[i];
    }
    d->sources.clear();
    if (d->feeds.size() < inlets)
        d->feeds.resize(inlets);
}

void connect_sources(t_object* x)
{
    t_host_data* d = data(x);
    std::vector<Outlet*> outs = signal_outlets(x);
    for (std::size_t k = 0; k < outs.size(); ++k)
        for (const Connection& c : outs[k]->connections)
            if (is_signal_connection(c) && in_graph(c.to))
            {
                dsp().sourced = true;
                t_host_data* to = data(c.to);
                to->sources.push_back(
                    t_host_data::Source{d->out_vectors[k].data(),
                                        to->in_vectors[static_cast<std::size_t>(c.inlet)].data()});
            }
}

// The outlet, counted as connect counts, of x's k-th signal outlet.
int outlet_number(t_object* x, std::size_t k)
{
    const std::vector<Outlet*>& outlets = data(x)->outlets;
    for (std::size_t i = 0; i < outlets.size(); ++i)
        if (outlets[i]->signal && k-- == 0)
            return static_cast<int>(i);
    return -1;
}

std::vector<short> connection_counts(t_object* x)
{
    t_host_data* d = data(x);
    const std::size_t inlets = static_cast<std::size_t>(d->signal_inlets);
    std::vector<Outlet*> outs = signal_outlets(x);
    std::vector<short> counts(inlets + outs.size(), 0);
    for (t_object* other : live_objects())
        if (in_graph(other))
            for (Outlet* o : data(other)->outlets)
                if (o->signal)
                    for (const Connection& c : o->connections)
                        if (c.to == x && is_signal_connection(c))
                            ++counts[static_cast<std::size_t>(c.inlet)];
    for (std::size_t i = 0; i < inlets; ++i)
        if (!d->feeds[i].empty())
            ++counts[i];
    for (std::size_t k = 0; k < outs.size(); ++k)
        counts[inlets + k] = static_cast<short>(outs[k]->connections.size() + outs[k]->probes);
    return counts;
}

void gather(t_object* x, long n)
{
    t_host_data* d = data(x);
    for (std::size_t i = 0; i < d->in_vectors.size(); ++i)
    {
        std::vector<float>& v = d->in_vectors[i];
        const std::vector<float>& feed = d->feeds[i];
        const auto fed =
            static_cast<std::size_t>(std::min<long>(n, static_cast<long>(feed.size())));
        std::copy(feed.begin(), feed.begin() + static_cast<std::ptrdiff_t>(fed), v.begin());
        clear_samples(v, fed);
    }
    for (const t_host_data::Source& s : d->sources)
        for (long i = 0; i < n; ++i)
            s.to[i] += s.from[i];
}

// Runs one routine over its words; a routine that returns elsewhere than past its
// words is reported once.
void run_routine(Dsp& d, t_object* x, std::vector<t_int>& words)
{
    auto f = reinterpret_cast<t_perfroutine>(words[0]);
    t_int* w = words.data();
    t_int* next = f(w);
    if (next != w + words.size() && !d.reported_bad_return)
    {
        d.reported_bad_return = true;
        error("%s: perform routine returned the wrong address", class_name(x));
    }
}

// A disabled object's perform routine leaves its outlets as they were; without this
// its last vector would play again and again. What the routine still writes stays.
void silence_if_disabled(t_object* x)
{
    if (reinterpret_cast<t_pxobject*>(x)->z_disabled == 0)
        return;
    for (std::vector<float>& v : data(x)->out_vectors)
        clear_samples(v, 0);
}

// Calls x's dsp method with counts; true when it added a routine to the chain.
// A trial (hushed) keeps nothing of what it added and nothing it wrote.
bool call_dsp(t_object* x, std::vector<short> counts, bool trial)
{
    static t_symbol* const s_dsp = gensym("dsp");
    Dsp& d = dsp();
    std::vector<Step>& chain = d.collecting ? *d.collecting : d.chain;
    const std::size_t before = chain.size();
    host_detail::Arg args[2] = {};
    args[0].p = data(x)->signal_list.data();
    args[1].p = counts.data();
    {
        std::unique_ptr<ConsoleHush> hush(trial ? new ConsoleHush : nullptr);
        d.adding = x;
        call_raw(x, s_dsp, args);
        d.adding = nullptr;
    }
    const bool added = chain.size() != before;
    if (trial)
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(before), chain.end());
    return added;
}

// x's dsp method added no routine: it plays nothing. When it would play with its open
// signal ports connected, the ports it cannot do without are found by asking it
// again as if all the others were, one port at a time; the object's own rule stays
// the one source of what it needs. A last call with the true counts, hushed as the
// first one already spoke, leaves it as the start found it.
void note_if_idle(t_object* x, const std::vector<short>& counts,
                  std::vector<host::IdleSignalObject>& idle)
{
    t_host_data* d = data(x);
    const std::size_t inlets = static_cast<std::size_t>(d->signal_inlets);
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] <= 0)
            open.push_back(k);
    if (open.empty() || counts.size() == inlets)
        return; // silent for a reason of its own, or nothing to play
    std::vector<short> all = counts;
    for (std::size_t k : open)
        all[k] = 1;
    if (!call_dsp(x, all, true))
    {
        call_dsp(x, counts, true);
        return;
    }
    host::IdleSignalObject entry{x, class_name(x), {}, {}};
    for (std::size_t k : open)
    {
        std::vector<short> without = all;
        without[k] = 0;
        if (call_dsp(x, without, true))
            continue;
        if (k < inlets)
            entry.open_inlets.push_back(static_cast<int>(k));
        else
            entry.open_outlets.push_back(outlet_number(x, k - inlets));
    }
    call_dsp(x, counts, true);
    idle.push_back(std::move(entry));
}

// Whether v holds a sample other than zero; -0.0 is zero too. Vectors of zeros, the
// case that comes again and again, are told by comparing memory.
bool sounds(const std::vector<float>& v)
{
    if (std::memcmp(v.data(), zeros(v.size()), v.size() * sizeof(float)) == 0)
        return false;
    return std::any_of(v.begin(), v.end(), [](float sample) { return sample != 0.0f; });
}

// Objects that sent a sample other than zero this vector are quiet no more. Most
// objects sound within their first vectors, after which this costs nothing.
void forget_sounding(std::vector<t_object*>& quiet)
{
    quiet.erase(std::remove_if(quiet.begin(), quiet.end(),
                               [](t_object* x)
                               {
                                   const std::vector<std::vector<float>>& outs =
                                       data(x)->out_vectors;
                                   return std::any_of(outs.begin(), outs.end(), sounds);
                               }),
                quiet.end());
}

} // namespace

void z_add_signalmethod()
{
    if (t_class* c = host_detail::current_class())
        c->signal = true;
}

void z_dsp_setup(t_pxobject* x, long signal_inlets)
{
    if (x == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    x->z_in = signal_inlets < 0 ? 0 : signal_inlets;
    data(x)->signal_inlets = x->z_in;
    data(x)->feeds.resize(static_cast<std::size_t>(x->z_in));
}

void z_dsp_free(t_pxobject* x)
{
    dsp_forget(reinterpret_cast<t_object*>(x));
}

void dsp_addv(t_perfroutine f, long n, t_int* words)
{
    Dsp& d = dsp();
    if (f == nullptr || n < 0)
    {
        error("dsp_add: the word count does not match the words given");
        return;
    }
    Step step{d.adding, false, {reinterpret_cast<t_int>(f)}};
    step.words.insert(step.words.end(), words, words + n);
    (d.collecting ? *d.collecting : d.chain).push_back(std::move(step));
}

namespace host_internal
{

void dsp_forget(t_object* x)
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> table(table_mutex()); // in dsp_start's order
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    d.chain.erase(
        std::remove_if(d.chain.begin(), d.chain.end(), [x](const Step& s) { return s.x == x; }),
        d.chain.end());
    for (std::vector<t_object*>* list : {&d.sounding_kind, &d.quiet})
        list->erase(std::remove(list->begin(), list->end(), x), list->end());
    t_host_data* gone = data(x);
    // Without a chain ever built no inlet is fed from an outlet: freeing then costs
    // no time in the number of objects alive.
    if (gone == nullptr || !d.sourced)
        return;
    for (t_object* other : live_objects())
    {
        auto& sources = data(other)->sources;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [gone](const t_host_data::Source& s)
                                     {
                                         for (const auto& v : gone->out_vectors)
                                             if (s.from == v.data())
                                                 return true;
                                         return false;
                                     }),
                      sources.end());
    }
}

void dac_accumulate(long channel, const float* samples, long n)
{
    Dsp& d = dsp();
    if (channel < 1 || channel > static_cast<long>(d.dac.size()))
        return;
    std::vector<float>& out = d.dac[static_cast<std::size_t>(channel - 1)];
    for (long i = 0; i < n && i < static_cast<long>(out.size()); ++i)
        out[static_cast<std::size_t>(i)] += samples[i];
}

void dac_reserve(long channels)
{
    Dsp& d = dsp();
    if (channels > static_cast<long>(d.dac.size()))
        d.dac.resize(static_cast<std::size_t>(channels),
                     std::vector<float>(static_cast<std::size_t>(d.vector_size), 0.0f));
}

double default_sample_rate()
{
    return dsp().sample_rate;
}

} // namespace host_internal

namespace host
{

void probe_outlet(t_object* x, int outlet)
{
    t_host_data* d = data(x);
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    if (d != nullptr && outlet >= 0 && outlet < static_cast<int>(d->outlets.size()))
        ++d->outlets[static_cast<std::size_t>(outlet)]->probes;
}

void feed_inlet(t_object* x, int inlet, const std::vector<float>& samples)
{
    t_host_data* d = data(x);
    if (d == nullptr || inlet < 0)
        return;
    Dsp& s = dsp();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (d->feeds.size() <= static_cast<std::size_t>(inlet))
        d->feeds.resize(static_cast<std::size_t>(inlet) + 1);
    d->feeds[static_cast<std::size_t>(inlet)] = samples;
}

void dsp_start(double sample_rate, long vector_size)
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> table(table_mutex());
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    d.chain.clear();
    d.idle.clear();
    d.sample_rate = sample_rate;
    d.vector_size = vector_size < 1 ? 1 : vector_size;
    d.dac.clear();
    d.vectors = 0;
    d.start_time = time_ms();
    const float sr = static_cast<float>(sample_rate);

    std::vector<t_object*> order = signal_order();
    d.sounding_kind.clear();
    for (t_object* x : order)
        if (!signal_outlets(x).empty() && !is_port(x, false) && !is_port(x, true))
            d.sounding_kind.push_back(x);
    d.quiet = d.sounding_kind;
    for (t_object* x : order)
        prepare_vectors(x, d.vector_size, sr);
    for (t_object* x : order)
        connect_sources(x);
    static t_symbol* const s_dsp = gensym("dsp");
    for (t_object* x : order)
    {
        d.chain.push_back(Step{x, true, {}});
        if (x->o_class->find(s_dsp) == nullptr)
            continue;
        const std::vector<short> counts = connection_counts(x);
        if (!call_dsp(x, counts, false))
            note_if_idle(x, counts, d.idle);
    }
    d.running = true;
}

// Between two vectors, as the host's mute does.
void set_disabled(t_object* x, bool disabled)
{
    std::lock_guard<std::recursive_mutex> lock(dsp().mutex);
    if (is_signal_object(x))
        // Whole: a meter's scheduled list reads it on the scheduler's thread.
        __atomic_store_n(&reinterpret_cast<t_pxobject*>(x)->z_disabled,
                         static_cast<short>(disabled ? 1 : 0), __ATOMIC_RELAXED);
}

void set_sample_rate(double sample_rate)
{
    if (sample_rate > 0.0)
        dsp().sample_rate = sample_rate;
}

void dsp_stop()
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    d.chain.clear();
    d.running = false;
}

bool dsp_running()
{
    return dsp().running;
}

double sample_rate()
{
    return dsp().sample_rate;
}

long vector_size()
{
    return dsp().vector_size;
}

void dsp_tick()
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    if (!d.running)
        return;
    for (auto& channel : d.dac)
        clear_samples(channel, 0);
    for (Step& step : d.chain)
    {
        if (step.gather)
        {
            gather(step.x, d.vector_size);
            silence_if_disabled(step.x);
            continue;
        }
        run_routine(d, step.x, step.words);
    }
    if (!d.quiet.empty())
        forget_sounding(d.quiet);
    ++d.vectors;
    set_time(d.start_time + static_cast<double>(d.vectors) * static_cast<double>(d.vector_size) *
                                1000.0 / d.sample_rate);
}

bool dsp_prepare(t_object* x, double sample_rate, long n, const std::vector<short>& counts)
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> table(table_mutex());
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    if (!is_signal_object(x))
        return false;
    t_host_data* h = data(x);
    h->own_steps.clear();
    prepare_vectors(x, n < 1 ? 1 : n, static_cast<float>(sample_rate));
    static t_symbol* const s_dsp = gensym("dsp");
    if (x->o_class->find(s_dsp) == nullptr)
        return true;
    std::vector<short> all(h->signal_list.size(), 0);
    std::copy(counts.begin(), counts.begin() + std::min(counts.size(), all.size()), all.begin());
    std::vector<Step> steps;
    d.collecting = &steps;
    h->prepared_idle.clear();
    if (!call_dsp(x, all, false))
        note_if_idle(x, all, h->prepared_idle);
    d.collecting = nullptr;
    for (Step& step : steps)
        h->own_steps.push_back(std::move(step.words));
    return true;
}

float* inlet_vector(t_object* x, int signal_inlet)
{
    t_host_data* d = data(x);
    if (d == nullptr || signal_inlet < 0 || signal_inlet >= static_cast<int>(d->in_vectors.size()))
        return nullptr;
    return d->in_vectors[static_cast<std::size_t>(signal_inlet)].data();
}

float* signal_outlet_vector(t_object* x, int signal_outlet)
{
    t_host_data* d = data(x);
    if (d == nullptr || signal_outlet < 0 ||
        signal_outlet >= static_cast<int>(d->out_vectors.size()))
        return nullptr;
    return d->out_vectors[static_cast<std::size_t>(signal_outlet)].data();
}

void dsp_perform(t_object* x)
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    t_host_data* h = data(x);
    if (h == nullptr)
        return;
    silence_if_disabled(x);
    for (std::vector<t_int>& words : h->own_steps)
        run_routine(d, x, words);
}

long signal_inlets(t_object* x)
{
    t_host_data* d = data(x);
    return d ? d->signal_inlets : -1;
}

long vectors_run()
{
    return dsp().vectors;
}

const float* outlet_vector(t_object* x, int outlet)
{
    t_host_data* d = data(x);
    if (d == nullptr || outlet < 0 || outlet >= static_cast<int>(d->outlets.size()) ||
        !d->outlets[static_cast<std::size_t>(outlet)]->signal)
        return nullptr;
    std::size_t k = 0;
    for (int i = 0; i < outlet; ++i)
        if (d->outlets[static_cast<std::size_t>(i)]->signal)
            ++k;
    return k < d->out_vectors.size() ? d->out_vectors[k].data() : nullptr;
}

std::vector<IdleSignalObject> idle_signal_objects()
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    return d.idle;
}

std::string silence_reason(t_object* x)
{
    static t_symbol* const s_whysilent = gensym("whysilent");
    std::string why;
    if (is_signal_object(x) && reinterpret_cast<t_pxobject*>(x)->z_disabled != 0)
        why = "muted";
    char text[256] = "";
    host_detail::Arg args[2] = {};
    args[0].p = text;
    args[1].l = static_cast<long>(sizeof text);
    if (x->o_class->find(s_whysilent) != nullptr && call_raw(x, s_whysilent, args))
    {
        text[sizeof text - 1] = '\0';
        if (text[0] != '\0')
            why += (why.empty() ? "" : ", ") + std::string(text);
    }
    return why;
}

std::vector<SilentSignalObject> silent_signal_objects()
{
    Dsp& d = dsp();
    std::lock_guard<std::recursive_mutex> table(table_mutex());
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    std::vector<SilentSignalObject> silent;
    for (t_object* x : d.sounding_kind)
    {
        std::string why = silence_reason(x);
        const bool quiet = std::find(d.quiet.begin(), d.quiet.end(), x) != d.quiet.end();
        if (quiet || !why.empty())
            silent.push_back(SilentSignalObject{x, class_name(x), std::move(why)});
    }
    return silent;
}

std::vector<IdleSignalObject> prepared_idle(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(dsp().mutex);
    t_host_data* d = data(x);
    return d != nullptr ? d->prepared_idle : std::vector<IdleSignalObject>();
}

int dac_channels()
{
    return static_cast<int>(dsp().dac.size());
}

const float* dac_vector(int channel)
{
    Dsp& d = dsp();
    if (channel < 1 || channel > static_cast<int>(d.dac.size()))
        return nullptr;
    return d.dac[static_cast<std::size_t>(channel - 1)].data();
}

} // namespace host
