// Attributes of objects and boxes, and the values that boxes are given.
#include "internal.h"

using namespace host_internal;

long object_attr_setvalueof(void* x, t_symbol* name, long argc, t_atom* argv)
{
    t_host_data* d = data(x);
    if (d == nullptr || name == nullptr || argc < 0 || (argc > 0 && argv == nullptr))
        return 1;
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        d->attributes[name] = std::vector<t_atom>(argv, argv + argc);
    }
    // A box of a shown patcher stands where its rectangle puts it.
    static t_symbol* const s_rect = gensym("patching_rect");
    auto number = [](const t_atom& a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; };
    if (name == s_rect && argc >= 2 && number(argv[0]) && number(argv[1]))
        if (void* shown = shown_box(x))
            shown_place(shown, atom_getfloat(&argv[0]), atom_getfloat(&argv[1]));
    return 0;
}

long object_attr_setlong(void* x, t_symbol* name, long value)
{
    t_atom a;
    atom_setlong(&a, value);
    return object_attr_setvalueof(x, name, 1, &a);
}

long object_attr_setfloat(void* x, t_symbol* name, float value)
{
    t_atom a;
    atom_setfloat(&a, value);
    return object_attr_setvalueof(x, name, 1, &a);
}

long object_attr_setsym(void* x, t_symbol* name, t_symbol* value)
{
    t_atom a;
    atom_setsym(&a, value);
    return object_attr_setvalueof(x, name, 1, &a);
}

t_symbol* object_attr_getsym(void* x, t_symbol* name)
{
    t_host_data* d = data(x);
    if (d == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    auto it = d->attributes.find(name);
    if (it == d->attributes.end() || it->second.empty() || it->second[0].a_type != A_SYM)
        return nullptr;
    return it->second[0].a_w.w_sym;
}

long object_setvalueof(void* x, long argc, t_atom* argv)
{
    auto* given = static_cast<t_object*>(x);
    // A box of a shown patcher takes its value there; the host's box keeps it.
    if (void* shown = shown_box(given); shown != nullptr && argc >= 0 && (argc == 0 || argv))
    {
        const std::vector<t_atom> value(argv, argv + argc);
        if (!shown_value(shown, value))
            return 1;
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        data(given)->value = value;
        data(given)->has_value = true;
        return 0;
    }
    t_object* target = behind(given);
    static t_symbol* const s_setvalueof = gensym("setvalueof");
    const MethodEntry* m =
        target != nullptr && target->o_class ? target->o_class->find(s_setvalueof) : nullptr;
    if (m == nullptr || m->codes.size() != 1 || m->codes[0] != A_CANT || argc < 0 ||
        (argc > 0 && argv == nullptr))
        return 1;
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        t_object* box = target == given ? data(target)->box : given;
        if (t_host_data* b = data(box))
        {
            b->value.assign(argv, argv + argc);
            b->has_value = true;
        }
    }
    host_detail::Arg args[2] = {};
    args[0].l = argc;
    args[1].p = argv;
    return call_raw(target, s_setvalueof, args) ? 0 : 1;
}

namespace host
{

std::vector<t_atom> attribute(t_object* x, const std::string& name)
{
    t_host_data* d = data(x);
    if (d == nullptr)
        return {};
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    auto it = d->attributes.find(gensym(name.c_str()));
    return it == d->attributes.end() ? std::vector<t_atom>() : it->second;
}

} // namespace host
