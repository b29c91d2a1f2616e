// Patchers and their boxes: making boxes from box texts, connecting them, and the
// patcher that holds an object.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "host/patcher_view.h"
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

t_class* patcher_class = nullptr;
host::PatcherView view = {};

// The view's level of a shown patcher, or null.
void* shown_level(t_object* patcher)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    return data(patcher)->shown;
}

t_box* box_new()
{
    return nullptr; // boxes are made by the host only
}

t_class* box_class()
{
    static t_class* c = class_new("jbox", box_new, nullptr, sizeof(t_box), nullptr, A_NOTHING);
    return c;
}

// A box of patcher named by an atom, or null: atoms may hold any pointer.
t_object* box_in(t_object* patcher, const t_atom& a)
{
    if (a.a_type != A_OBJ)
        return nullptr;
    auto* box = static_cast<t_object*>(a.a_w.w_obj);
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    const auto& boxes = data(patcher)->boxes;
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end() ? box : nullptr;
}

// "connect" of a patcher: source box, outlet, destination box, inlet, hidden flag.
void patcher_connect(t_patcher* p, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 4)
    {
        error("patcher: connect needs four arguments");
        return;
    }
    t_object* from = box_in(&p->ob, argv[0]);
    t_object* to = box_in(&p->ob, argv[2]);
    if (from == nullptr || to == nullptr)
    {
        error("patcher: connect: no such box");
        return;
    }
    if (void* level = shown_level(&p->ob))
    {
        void* shown_from = shown_box(from);
        void* shown_to = shown_box(to);
        if (shown_from == nullptr || shown_to == nullptr ||
            !view.connect(level, shown_from, static_cast<int>(atom_getlong(&argv[1])), shown_to,
                          static_cast<int>(atom_getlong(&argv[3]))))
            error("connect: no such outlet or inlet");
        return;
    }
    connect_objects(behind(from), static_cast<int>(atom_getlong(&argv[1])), behind(to),
                    static_cast<int>(atom_getlong(&argv[3])),
                    argc > 4 ? atom_getlong(&argv[4]) : 0);
}

t_patcher* patcher_new(t_symbol*, long, t_atom*)
{
    return static_cast<t_patcher*>(newobject(patcher_class));
}

t_object* instantiate(t_class* c, long argc, const t_atom* argv)
{
    std::vector<host_detail::Arg> args;
    if (!convert(c->name->s_name, c->name, c->newcodes, argc, argv, args))
        return nullptr;
    return static_cast<t_object*>(c->newthunk(c->newfn, args.data()));
}

// A new box of patcher for x (null: a box that stands for an object that could not be
// made), placed after the patcher's other boxes.
t_object* add_box(t_object* patcher, t_object* x, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    auto* box = static_cast<t_object*>(newobject(box_class()));
    data(box)->box_object = x;
    data(box)->box_text = text;
    data(box)->patcher = patcher;
    if (x != nullptr)
    {
        data(x)->box = box;
        data(x)->patcher = patcher;
    }
    data(patcher)->boxes.push_back(box);
    return box;
}

enum class Broken
{
    Refused, // no box: null
    Kept     // an empty box that keeps the text, as a patch keeps a box it cannot make
};

// Makes a box in patcher for class_name with its creation arguments; the box, or,
// with a console error, null or an empty box.
t_object* make_box(t_object* patcher, const std::string& class_name,
                   const std::vector<t_atom>& args, const std::string& text, Broken broken)
{
    t_class* c = host::find_class(class_name);
    if (c == nullptr)
    {
        error("%s: no such object", class_name.c_str());
        return broken == Broken::Kept ? add_box(patcher, nullptr, text) : nullptr;
    }
    // No host lock is held while the new routine runs: it may take locks of its own.
    t_object* x;
    {
        CreationScope scope(patcher);
        x = instantiate(c, static_cast<long>(args.size()), args.data());
    }
    if (x == nullptr || !is_live(x))
    {
        error("%s: could not be made", class_name.c_str());
        return broken == Broken::Kept ? add_box(patcher, nullptr, text) : nullptr;
    }
    return add_box(patcher, x, text);
}

t_object* make_box(t_object* patcher, const std::string& text, Broken broken)
{
    std::vector<std::string> words = host::split_words(text);
    if (words.empty())
    {
        error("patcher: empty box");
        return nullptr;
    }
    return make_box(patcher, words[0], host::words_atoms({words.begin() + 1, words.end()}), text,
                    broken);
}

// A box of a shown patcher: made by the other host, the host's box keeping its text;
// a subpatcher also has the host's patcher, which the builder fills and shows there.
t_object* make_shown_box(t_object* patcher, void* level, const std::string& text)
{
    const std::vector<std::string> words = host::split_words(text);
    if (words.empty())
    {
        error("patcher: empty box");
        return nullptr;
    }
    const bool subpatcher = words[0] == "p" || words[0] == "patcher";
    t_object* box =
        subpatcher ? make_box(patcher, text, Broken::Kept) : add_box(patcher, nullptr, text);
    void* shown = view.make_box(level, text);
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    data(box)->shown = shown;
    if (subpatcher && shown != nullptr && data(box)->box_object != nullptr)
        data(data(box)->box_object)->shown = view.subpatcher(shown);
    return box;
}

} // namespace

namespace host_internal
{

void register_builtin_patcher()
{
    patcher_class =
        class_new("patcher", patcher_new, nullptr, sizeof(t_patcher), nullptr, A_GIMME, A_NOTHING);
    class_addmethod(patcher_class, patcher_connect, "connect", A_GIMME, A_NOTHING);
    register_class("patcher", patcher_class);
    register_class("p", patcher_class);
}

bool is_box(void* x)
{
    return x != nullptr && static_cast<t_object*>(x)->o_class == box_class();
}

bool is_patcher(void* x)
{
    return x != nullptr && patcher_class != nullptr &&
           static_cast<t_object*>(x)->o_class == patcher_class;
}

t_object* behind(t_object* x)
{
    t_host_data* d = data(x);
    return d && d->box_object ? d->box_object : x;
}

void* shown_box(void* box)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    t_host_data* d = data(box);
    return d != nullptr && !is_patcher(box) ? d->shown : nullptr;
}

bool shown_value(void* shown, const std::vector<t_atom>& value)
{
    return view.set_value != nullptr && view.set_value(shown, value);
}

void shown_place(void* shown, double x, double y)
{
    if (view.place != nullptr)
        view.place(shown, x, y);
}

bool connect_objects(t_object* from, int outlet, t_object* to, int inlet, long hidden)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    // Seen from inside its patcher, an inlet object has no inlet and an outlet object
    // no outlet: those face the patcher's box, and connections reach them through it.
    const bool inner_side = is_port(from, true) || is_port(to, false);
    if (is_patcher(from))
    {
        from = port(from, true, outlet);
        outlet = 0;
    }
    if (is_patcher(to))
    {
        to = port(to, false, inlet);
        inlet = 0;
    }
    t_host_data* f = data(from);
    t_host_data* t = data(to);
    if (inner_side || f == nullptr || t == nullptr || outlet < 0 ||
        outlet >= static_cast<int>(f->outlets.size()) || inlet < 0 ||
        inlet >= host::inlet_count(to))
    {
        error("connect: no such outlet or inlet");
        return false;
    }
    Connection c{to, inlet, t->serial};
    c.hidden = hidden;
    f->outlets[static_cast<std::size_t>(outlet)]->connections.push_back(c);
    t->senders.push_back(from);
    return true;
}

} // namespace host_internal

t_object* newobject_sprintf(t_object* patcher, const char* format, ...)
{
    if (!is_patcher(patcher) || format == nullptr)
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
    if (void* level = shown_level(patcher))
        return make_shown_box(patcher, level, text);
    return make_box(patcher, text, Broken::Kept);
}

void patcher_built(t_object* patcher)
{
    if (!is_patcher(patcher))
        return;
    if (void* level = shown_level(patcher); level != nullptr && view.built != nullptr)
        view.built(level);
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

namespace host
{

void set_patcher_view(const PatcherView& v)
{
    view = v;
}

void show_patcher(t_object* patcher, void* level)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    if (is_patcher(patcher) && (level == nullptr || view.make_box != nullptr))
        data(patcher)->shown = level;
}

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
    t_object* box = make_box(patcher ? patcher : root_patcher(), box_text, Broken::Refused);
    return box ? jbox_get_object(box) : nullptr;
}

t_object* new_object(const std::string& class_name, const std::vector<t_atom>& args,
                     t_object* patcher)
{
    std::string text = class_name;
    if (!args.empty())
        text += " " + atoms_text(args);
    t_object* box =
        make_box(patcher ? patcher : root_patcher(), class_name, args, text, Broken::Refused);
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
    if (is_patcher(x))
        return port_count(x, false);
    return d->signal_inlets > 1 ? static_cast<int>(d->signal_inlets) : 1;
}

bool connect(t_object* from, int outlet, t_object* to, int inlet)
{
    return connect_objects(from, outlet, to, inlet, 0);
}

bool send(t_object* x, const std::string& selector, std::vector<t_atom> args)
{
    if (x == nullptr)
        return false;
    return host_internal::dispatch(x, gensym(selector.c_str()), static_cast<long>(args.size()),
                                   args.data());
}

} // namespace host
