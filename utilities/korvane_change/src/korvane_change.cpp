// The host glue of korvane_change: one inlet and one outlet. An int or a float is
// sent on, as it came, unless it equals the last number sent and has its type.
#include "korvane_change.h"

#include <mutex>

#include "host/host.h"

namespace
{

// ---- record ----

struct t_max
{
    t_object header;
    bool hasValue; // a number has been sent
    t_atom last;   // the last number sent; a float as a 32-bit float
    void* outlet;
};

t_class* korvane_change_class = nullptr;

// Numbers come from several message threads: each one is compared with the last and
// made the last in one step. Held only for that, never while a number goes out (which
// may come back to this object).
std::mutex& lastValueLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// Makes v the last number sent; false when it repeats the last one.
bool takes(t_max* x, const t_atom& v)
{
    std::lock_guard<std::mutex> lock(lastValueLock());
    if (x->hasValue && x->last.a_type == v.a_type &&
        (v.a_type == A_LONG ? x->last.a_w.w_long == v.a_w.w_long
                            : x->last.a_w.w_float == v.a_w.w_float))
        return false;
    x->hasValue = true;
    x->last = v;
    return true;
}

// ---- new, free ----

t_max* korvane_change_new()
{
    auto* x = static_cast<t_max*>(newobject(korvane_change_class));
    if (x == nullptr)
        return nullptr;
    x->hasValue = false;
    x->outlet = outlet_new(x, nullptr);
    return x;
}

void korvane_change_free(t_max*) {}

// ---- message handlers ----

void korvane_change_out_int(t_max* x, long v)
{
    t_atom a;
    atom_setlong(&a, v);
    if (takes(x, a))
        outlet_int(x->outlet, v);
}

// NaN never equals the last value, so it always passes; -0.0 equals 0.0.
void korvane_change_out_float(t_max* x, double v)
{
    // Compared as stored, so that a double that is no float value repeats too.
    t_atom a;
    atom_setfloat(&a, static_cast<float>(v));
    if (takes(x, a))
        outlet_float(x->outlet, v);
}

} // namespace

// ---- setup ----

int korvane_change_setup()
{
    setup(&korvane_change_class, korvane_change_new, korvane_change_free,
          static_cast<long>(sizeof(t_max)), nullptr, A_NOTHING);
    addint(korvane_change_out_int);
    addfloat(korvane_change_out_float);
    return 0;
}
