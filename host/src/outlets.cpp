#include <atomic>

#include "internal.h"

using namespace host_internal;

namespace
{

std::mutex& log_mutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Messages that lead back to where they came from nest without end. As a live host
// does, once they nest this deep the rest of the event is dropped, with one error.
constexpr int kDeepestSend = 256;
std::atomic<bool> keep_log{true};
thread_local int send_depth = 0;
thread_local bool overflowed = false;

void send(void* outlet, t_symbol* selector, long argc, const t_atom* argv)
{
    auto* o = static_cast<Outlet*>(outlet);
    if (o == nullptr)
        return;
    if (keep_log.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(log_mutex());
        o->log.push_back(host::OutletMessage{selector, std::vector<t_atom>(argv, argv + argc)});
    }
    if (overflowed)
        return;
    if (send_depth == kDeepestSend)
    {
        overflowed = true;
        error("stack overflow: messages nested %d deep; the rest of this event is dropped",
              kDeepestSend);
        return;
    }
    std::vector<Connection> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        targets = o->connections;
    }
    ++send_depth;
    // A target that a message before this one freed is passed over.
    for (const Connection& c : targets)
        if (!overflowed && acquire(c.to, c.serial))
        {
            dispatch(c.to, selector, argc, argv);
            release(c.to);
        }
    if (--send_depth == 0)
        overflowed = false;
}

} // namespace

void* outlet_new(void* x, const char* type)
{
    t_host_data* d = data(x);
    if (d == nullptr)
        return nullptr;
    auto* o = new Outlet{static_cast<t_object*>(x),
                         type != nullptr && std::string(type) == "signal",
                         false,
                         {},
                         0,
                         {}};
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    d->outlets.insert(d->outlets.begin(), o); // each new outlet lies to the left
    return o;
}

void outlet_status(void* outlet)
{
    if (auto* o = static_cast<Outlet*>(outlet); o != nullptr && o->signal)
        o->status = true;
}

void* listout(void* x)
{
    return outlet_new(x, nullptr);
}

void* intout(void* x)
{
    return outlet_new(x, nullptr);
}

void outlet_bang(void* outlet)
{
    send(outlet, gensym("bang"), 0, nullptr);
}

void outlet_int(void* outlet, long value)
{
    t_atom a;
    atom_setlong(&a, value);
    send(outlet, gensym("int"), 1, &a);
}

void outlet_float(void* outlet, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    send(outlet, gensym("float"), 1, &a);
}

void outlet_list(void* outlet, t_symbol* selector, long argc, t_atom* argv)
{
    send(outlet, selector ? selector : gensym("list"), argc, argv);
}

void outlet_anything(void* outlet, t_symbol* selector, long argc, t_atom* argv)
{
    send(outlet, selector ? selector : gensym(""), argc, argv);
}

namespace host
{

std::vector<OutletMessage> outlet_log(t_object* x, int outlet)
{
    t_host_data* d = data(x);
    if (d == nullptr || outlet < 0 || outlet >= static_cast<int>(d->outlets.size()))
        return {};
    std::lock_guard<std::mutex> lock(log_mutex());
    return d->outlets[static_cast<std::size_t>(outlet)]->log;
}

void set_outlet_log(bool on)
{
    keep_log.store(on, std::memory_order_relaxed);
}

void outlet_log_clear()
{
    std::lock_guard<std::mutex> lock(log_mutex());
    for (t_object* x : live_objects())
        for (Outlet* o : x->o_host->outlets)
            o->log.clear();
}

int outlet_count(t_object* x)
{
    t_host_data* d = data(x);
    if (is_patcher(x))
        return port_count(x, true);
    return d ? static_cast<int>(d->outlets.size()) : 0;
}

bool outlet_is_signal(t_object* x, int outlet)
{
    t_host_data* d = data(x);
    return d && outlet >= 0 && outlet < static_cast<int>(d->outlets.size()) &&
           d->outlets[static_cast<std::size_t>(outlet)]->signal;
}

bool outlet_is_status(t_object* x, int outlet)
{
    t_host_data* d = data(x);
    return d && outlet >= 0 && outlet < static_cast<int>(d->outlets.size()) &&
           d->outlets[static_cast<std::size_t>(outlet)]->status;
}

std::vector<StatusIntoDac> status_outlets_into_dacs()
{
    static t_symbol* const s_dac = gensym("dac~");
    std::vector<StatusIntoDac> found;
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    for (t_object* x : live_objects())
        for (std::size_t k = 0; k < x->o_host->outlets.size(); ++k)
        {
            const Outlet* o = x->o_host->outlets[k];
            for (const Connection& c : o->status ? o->connections : std::vector<Connection>())
                if (c.to->ob_sym == s_dac)
                {
                    found.push_back(StatusIntoDac{x, class_name(x), static_cast<int>(k)});
                    break;
                }
        }
    return found;
}

} // namespace host
