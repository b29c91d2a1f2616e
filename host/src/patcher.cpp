#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "internal.h"

using namespace host_internal;

namespace
{

struct t_box
{
    t_object ob;
};

struct t_patcher
{
    t_object ob;
};

t_box* box_new()
{
    return nullptr; // boxes are made by the host only
}

t_class* box_class()
{
    static t_class* c = class_new("jbox", box_new, nullptr, sizeof(t_box), nullptr, A_NOTHING);
    return c;
}

t_object* box_of(const t_atom& a)
{
    return a.a_type == A_OBJ ? static_cast<t_object*>(a.a_w.w_obj) : nullptr;
}

// The object a connection names: a box stands for the object behind it.
t_object* behind(t_object* x)
{
    t_host_data* d = data(x);
    return d && d->box_object ? d->box_object : x;
}

// "connect" of a patcher: source box, outlet, destination box, inlet, hidden flag.
void patcher_connect(t_patcher*, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 4)
    {
        error("patcher: connect needs four arguments");
        return;
    }
    t_object* from = behind(box_of(argv[0]));
    t_object* to = behind(box_of(argv[2]));
    host::connect(from, static_cast<int>(atom_getlong(&argv[1])), to,
                  static_cast<int>(atom_getlong(&argv[3])));
}

t_patcher* patcher_new(t_symbol*, long, t_atom*)
{
    return static_cast<t_patcher*>(newobject(registered_class("patcher")));
}

t_object* instantiate(t_class* c, long argc, const t_atom* argv)
{
    std::vector<host_detail::Arg> args;
    if (!convert(c->name->s_name, c->name, c->newcodes, argc, argv, args))
        return nullptr;
    return static_cast<t_object*>(c->newthunk(c->newfn, args.data()));
}

bool is_live(t_object* x)
{
    auto live = live_objects();
    return x != nullptr && std::find(live.begin(), live.end(), x) != live.end();
}

// Makes a box in patcher for class_name with its creation arguments; the box, or
// null with a console error.
t_object* make_box(t_object* patcher, const std::string& class_name,
                   const std::vector<t_atom>& args, const std::string& text)
{
    t_class* c = host::find_class(class_name);
    if (c == nullptr)
    {
        error("%s: no such object", class_name.c_str());
        return nullptr;
    }
    // No host lock is held while the new routine runs: it may take locks of its own.
    t_object* x;
    {
        CreationScope scope(patcher);
        x = instantiate(c, static_cast<long>(args.size()), args.data());
    }
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    if (x == nullptr || !is_live(x))
    {
        error("%s: could not be made", class_name.c_str());
        return nullptr;
    }
    auto* box = static_cast<t_object*>(newobject(box_class()));
    data(box)->box_object = x;
    data(box)->box_text = text;
    data(box)->patcher = patcher;
    data(x)->box = box;
    data(x)->patcher = patcher;
    data(patcher)->boxes.push_back(box);
    return box;
}

t_object* make_box(t_object* patcher, const std::string& text)
{
    std::vector<std::string> words = host::split_words(text);
    if (words.empty())
    {
        error("patcher: empty box");
        return nullptr;
    }
    return make_box(patcher, words[0], host::words_atoms({words.begin() + 1, words.end()}), text);
}

} // namespace

namespace host_internal
{

void register_builtin_patcher()
{
    t_class* c =
        class_new("patcher", patcher_new, nullptr, sizeof(t_patcher), nullptr, A_GIMME, A_NOTHING);
    class_addmethod(c, patcher_connect, "connect", A_GIMME, A_NOTHING);
    register_class("patcher", c);
    register_class("p", c);
}

} // namespace host_internal

t_object* newobject_sprintf(t_object* patcher, const char* format, ...)
{
    if (patcher == nullptr || format == nullptr)
        return nullptr;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return make_box(patcher, text);
}

t_object* jbox_get_object(t_object* box)
{
    t_host_data* d = data(box);
    return d ? d->box_object : nullptr;
}

long object_obex_lookup(void* x, t_symbol* key, t_object** result)
{
    if (result != nullptr)
        *result = nullptr;
    t_host_data* d = data(x);
    if (d == nullptr || key == nullptr || result == nullptr)
        return 1;
    if (key == gensym("#P"))
        *result = d->patcher;
    else if (key == gensym("#B"))
        *result = d->box;
    return *result != nullptr ? 0 : 1;
}

long object_attr_setvalueof(void* x, t_symbol* name, long argc, t_atom* argv)
{
    t_host_data* d = data(x);
    if (d == nullptr || name == nullptr || argc < 0)
        return 1;
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    d->attributes[name] = std::vector<t_atom>(argv, argv + argc);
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
    t_object* target = behind(static_cast<t_object*>(x));
    if (target == nullptr || target->o_class->find(gensym("setvalueof")) == nullptr)
        return 1;
    return host_internal::dispatch(target, gensym("setvalueof"), argc, argv) ? 0 : 1;
}

namespace host
{

t_object* root_patcher()
{
    static t_object* root = []
    {
        register_builtin_classes();
        auto* p = static_cast<t_object*>(newobject(registered_class("patcher")));
        set_root_patcher(p);
        return p;
    }();
    return root;
}

t_object* new_object(const std::string& box_text, t_object* patcher)
{
    t_object* box = make_box(patcher ? patcher : root_patcher(), box_text);
    return box ? jbox_get_object(box) : nullptr;
}

t_object* new_object(const std::string& class_name, const std::vector<t_atom>& args,
                     t_object* patcher)
{
    std::string text = class_name;
    if (!args.empty())
        text += " " + atoms_text(args);
    t_object* box = make_box(patcher ? patcher : root_patcher(), class_name, args, text);
    return box ? jbox_get_object(box) : nullptr;
}

void free_object(t_object* x)
{
    object_free(x);
}

int inlet_count(t_object* x)
{
    t_host_data* d = data(x);
    if (d == nullptr)
        return 0;
    return d->signal_inlets > 1 ? static_cast<int>(d->signal_inlets) : 1;
}

bool connect(t_object* from, int outlet, t_object* to, int inlet)
{
    t_host_data* f = data(from);
    t_host_data* t = data(to);
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    if (f == nullptr || t == nullptr || outlet < 0 ||
        outlet >= static_cast<int>(f->outlets.size()) || inlet < 0 || inlet >= inlet_count(to))
    {
        error("connect: no such outlet or inlet");
        return false;
    }
    f->outlets[static_cast<std::size_t>(outlet)]->connections.push_back(
        Connection{to, inlet, t->serial});
    return true;
}

bool send(t_object* x, const std::string& selector, std::vector<t_atom> args)
{
    if (x == nullptr)
        return false;
    return host_internal::dispatch(x, gensym(selector.c_str()), static_cast<long>(args.size()),
                                   args.data());
}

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
