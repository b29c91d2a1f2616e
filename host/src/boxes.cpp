// The message and number boxes of patches: message, number, flonum and toggle. Each
// has one inlet and one outlet. A value given through object_setvalueof sets a number
// box or a toggle and sends it on, as a restored patch drives what follows; a message
// box only takes the given atoms as its contents.
#include "internal.h"

using namespace host_internal;

namespace
{

// ---------- message ----------

struct t_message
{
    t_object ob;
    void* out;
    std::vector<t_atom>* contents;
};

t_class* message_class = nullptr;

t_message* message_new(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<t_message*>(newobject(message_class));
    x->contents = new std::vector<t_atom>(argv, argv + argc);
    x->out = outlet_new(x, nullptr);
    return x;
}

void message_free(t_message* x)
{
    delete x->contents;
}

// Anything that arrives sends the contents.
void message_anything(t_message* x, t_symbol*, long, t_atom*)
{
    std::vector<t_atom> contents = *x->contents; // what follows may change them
    send_atoms(x->out, static_cast<long>(contents.size()), contents.data());
}

void message_set(t_message* x, t_symbol*, long argc, t_atom* argv)
{
    x->contents->assign(argv, argv + argc);
}

void message_setvalueof(t_message* x, long argc, t_atom* argv)
{
    x->contents->assign(argv, argv + argc);
}

// ---------- number and flonum ----------

struct t_number
{
    t_object ob;
    void* out;
    bool whole; // number: whole numbers; flonum: floats
    long l;     // the number's value
    double f;   // the flonum's value
};

t_class* number_class = nullptr;
t_class* flonum_class = nullptr;

void number_bang(t_number* x)
{
    if (x->whole)
        outlet_int(x->out, x->l);
    else
        outlet_float(x->out, x->f);
}

void number_set_long(t_number* x, long value)
{
    x->l = value;
    x->f = static_cast<double>(value);
}

void number_set(t_number* x, double value)
{
    x->l = saturating_long(value);
    x->f = value;
}

void number_int(t_number* x, long value)
{
    number_set_long(x, value);
    number_bang(x);
}

void number_float(t_number* x, double value)
{
    number_set(x, value);
    number_bang(x);
}

void number_setvalueof(t_number* x, long argc, t_atom* argv)
{
    if (argc <= 0)
        return;
    if (argv[0].a_type == A_LONG)
        number_int(x, argv[0].a_w.w_long);
    else
        number_float(x, atom_getfloat(argv));
}

t_number* number_make(t_class* c, bool whole)
{
    auto* x = static_cast<t_number*>(newobject(c));
    x->whole = whole;
    x->out = outlet_new(x, nullptr);
    return x;
}

t_number* number_new()
{
    return number_make(number_class, true);
}

t_number* flonum_new()
{
    return number_make(flonum_class, false);
}

void number_methods(t_class* c)
{
    class_addmethod(c, number_bang, "bang", A_NOTHING);
    class_addmethod(c, number_int, "int", A_LONG, A_NOTHING);
    class_addmethod(c, number_float, "float", A_FLOAT, A_NOTHING);
    class_addmethod(c, number_set, "set", A_FLOAT, A_NOTHING);
    class_addmethod(c, number_setvalueof, "setvalueof", A_CANT, A_NOTHING);
}

// ---------- toggle ----------

struct t_toggle
{
    t_object ob;
    void* out;
    long value; // 0 or 1
};

t_class* toggle_class = nullptr;

t_toggle* toggle_new()
{
    auto* x = static_cast<t_toggle*>(newobject(toggle_class));
    x->out = outlet_new(x, nullptr);
    return x;
}

void toggle_float(t_toggle* x, double value)
{
    x->value = value != 0.0 ? 1 : 0;
    outlet_int(x->out, x->value);
}

void toggle_bang(t_toggle* x)
{
    toggle_float(x, x->value ? 0.0 : 1.0);
}

void toggle_set(t_toggle* x, double value)
{
    x->value = value != 0.0 ? 1 : 0;
}

void toggle_setvalueof(t_toggle* x, long argc, t_atom* argv)
{
    if (argc > 0)
        toggle_float(x, atom_getfloat(argv));
}

t_class* box_class(const char* name, t_class* c)
{
    register_class(name, c);
    return c;
}

} // namespace

namespace host_internal
{

void send_atoms(void* outlet, long argc, t_atom* argv)
{
    if (argc <= 0)
        return;
    if (argv[0].a_type == A_SYM)
        outlet_anything(outlet, atom_getsym(argv), argc - 1, argv + 1);
    else if (argc > 1)
        outlet_list(outlet, gensym("list"), argc, argv);
    else if (argv[0].a_type == A_LONG)
        outlet_int(outlet, argv[0].a_w.w_long);
    else
        outlet_float(outlet, atom_getfloat(argv));
}

void register_builtin_boxes()
{
    message_class = box_class("message", class_new("message", message_new, message_free,
                                                   sizeof(t_message), nullptr, A_GIMME, A_NOTHING));
    class_addmethod(message_class, message_anything, "anything", A_GIMME, A_NOTHING);
    class_addmethod(message_class, message_set, "set", A_GIMME, A_NOTHING);
    class_addmethod(message_class, message_setvalueof, "setvalueof", A_CANT, A_NOTHING);

    number_class = box_class(
        "number", class_new("number", number_new, nullptr, sizeof(t_number), nullptr, A_NOTHING));
    number_methods(number_class);
    flonum_class = box_class(
        "flonum", class_new("flonum", flonum_new, nullptr, sizeof(t_number), nullptr, A_NOTHING));
    number_methods(flonum_class);

    toggle_class = box_class(
        "toggle", class_new("toggle", toggle_new, nullptr, sizeof(t_toggle), nullptr, A_NOTHING));
    class_addmethod(toggle_class, toggle_bang, "bang", A_NOTHING);
    class_addmethod(toggle_class, toggle_float, "float", A_FLOAT, A_NOTHING);
    class_addmethod(toggle_class, toggle_set, "set", A_FLOAT, A_NOTHING);
    class_addmethod(toggle_class, toggle_setvalueof, "setvalueof", A_CANT, A_NOTHING);
}

} // namespace host_internal
