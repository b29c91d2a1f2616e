// The host glue of korvane_change: one inlet and one outlet. An int or a float is
// sent on, as it came, unless it equals the last number sent and has its type.
#include "korvane_change.h"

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
    if (x->hasValue && x->last.a_type == A_LONG && x->last.a_w.w_long == v)
        return;
    x->hasValue = true;
    atom_setlong(&x->last, v);
    outlet_int(x->outlet, v);
}

// NaN never equals the last value, so it always passes; -0.0 equals 0.0.
void korvane_change_out_float(t_max* x, double v)
{
    // Compared as stored, so that a double that is no float value repeats too.
    const float narrowed = static_cast<float>(v);
    if (x->hasValue && x->last.a_type == A_FLOAT && x->last.a_w.w_float == narrowed)
        return;
    x->hasValue = true;
    atom_setfloat(&x->last, narrowed);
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
