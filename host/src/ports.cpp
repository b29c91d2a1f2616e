// The inlet and outlet objects of subpatchers: each passes the messages and the
// signal it receives on to its outlet unchanged. A subpatcher's box has one inlet per
// inlet object and one outlet per outlet object, in the order they were made.
#include <algorithm>

#include "internal.h"

using namespace host_internal;

namespace
{

struct t_port
{
    t_pxobject ob;
    void* out;
};

t_class* inlet_class = nullptr;
t_class* outlet_class = nullptr;

t_port* port_new(t_class* c)
{
    auto* x = static_cast<t_port*>(newobject(c));
    z_dsp_setup(&x->ob, 1);
    x->out = outlet_new(x, "signal");
    return x;
}

t_port* inlet_new()
{
    return port_new(inlet_class);
}

t_port* outlet_object_new()
{
    return port_new(outlet_class);
}

void port_anything(t_port* x, t_symbol* s, long argc, t_atom* argv)
{
    outlet_anything(x->out, s, argc, argv);
}

t_int* port_perform(t_int* w)
{
    const auto* in = reinterpret_cast<const float*>(w[1]);
    auto* out = reinterpret_cast<float*>(w[2]);
    std::copy(in, in + w[3], out);
    return w + 4;
}

void port_dsp(t_port*, t_signal** sp, short*)
{
    dsp_add(port_perform, 3, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

t_class* port_class(const char* name, t_port* (*newfn)())
{
    t_class* c = class_new(name, newfn, nullptr, sizeof(t_port), nullptr, A_NOTHING);
    class_addmethod(c, port_anything, "anything", A_GIMME, A_NOTHING);
    class_addmethod(c, port_dsp, "dsp", A_CANT, A_NOTHING);
    c->signal = true;
    register_class(name, c);
    return c;
}

} // namespace

namespace host_internal
{

void register_builtin_ports()
{
    inlet_class = port_class("inlet", inlet_new);
    outlet_class = port_class("outlet", outlet_object_new);
}

bool is_port(void* x, bool outlet)
{
    return x != nullptr &&
           static_cast<t_object*>(x)->o_class == (outlet ? outlet_class : inlet_class);
}

int port_count(t_object* patcher, bool outlets)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    const auto& boxes = data(patcher)->boxes;
    return static_cast<int>(std::count_if(boxes.begin(), boxes.end(),
                                          [outlets](t_object* box)
                                          { return is_port(data(box)->box_object, outlets); }));
}

t_object* port(t_object* patcher, bool outlet, int k)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    for (t_object* box : data(patcher)->boxes)
    {
        t_object* x = data(box)->box_object;
        if (is_port(x, outlet) && k-- == 0)
            return x;
    }
    return nullptr;
}

} // namespace host_internal
