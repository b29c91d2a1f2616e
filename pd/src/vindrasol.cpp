// The Pd library: every plug-in bundle as a Pd class.
//
// Pd drives the project's own host library rather than a second version of it. Each
// Pd object owns a host object made from the same bundle hostrun loads, so every
// rule lives once, in the host: the typed conversion of a message's atoms, the order
// and nesting of outlets, the dsp set-up, the scheduler. What Pd adds:
//   - messages: a Pd class gets a method for each message its host class has, so a
//     message it lacks gives Pd's own "no method" error; the ones it has go through
//     the host's typed dispatch. A whole number reaches the host as a long, any other
//     as a float, as a number word of a patch does; a message that takes a name last
//     takes the rest of its atoms as one, as a quoted word of a patch is.
//   - names: each class is also vindrasol/NAME.
//   - outlets: each host message outlet is joined to a host object that passes what
//     it receives on to its Pd outlet; signal outlets and inlets keep their places.
//   - signals: Pd's dsp method hands the object's rate, vector size and connection
//     counts to the host's set-up for that object alone; the perform routine copies
//     Pd's vectors in, runs the object's host routines and copies its outlets out. At
//     a start it says, as hostrun does, why it stays silent, or that its status
//     outlet reaches a dac~.
//   - time: a Pd clock, once a Pd tick, sets the host's clock to Pd's logical time and
//     runs the host's due calls, between vectors as hostrun does.
//   - the console: host lines become Pd's posts and errors, named by their object,
//     an error on its box (HostBridge.cpp).
// The host's patcher operations have a Pd counterpart (PdPatcher.cpp), given to the
// host as the console is: tolvexbox builds its stored patch as Pd boxes, on a canvas
// of its own that opens when the box is clicked.
// The bundles are found in the folder "bundles" beside this library.
#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "HostBridge.h"
#include "PdPatcher.h"
#include "PdValues.h"

#include <m_pd.h>

#include <g_canvas.h>
extern "C" // m_imp.h declares its functions without C linkage for C++
{
#include <m_imp.h>
#include <s_stuff.h>
}

static_assert(sizeof(t_sample) == sizeof(float), "Pd's samples are the host's floats");

namespace
{

// What a Pd object keeps beside its record, which Pd allocates without constructors.
struct State
{
    bridge::Object* host = nullptr;
    t_canvas* canvas = nullptr;
    int signal_in = 0;             // signal inlets
    std::vector<int> signal_index; // per Pd outlet: its place among the signal outlets, or -1
    std::vector<t_sample*> pd_in;  // the last dsp set-up's vectors
    std::vector<t_sample*> pd_out;
    std::vector<float*> host_in;
    std::vector<float*> host_out;
    int n = 0;
    pdpatcher::Level* shown = nullptr; // the canvas of the patch it builds, if any
    bool warned = false;               // its last dsp set-up gave it something to say
};

struct t_vobj
{
    t_object obj;
    t_float scalar; // the left signal inlet's value while nothing is connected to it
    State* state;
};

struct ClassRecord
{
    std::string name;
    t_class* pd;
    bool signal_in = false; // the left inlet is a signal inlet
    // Per message that takes a name last: that argument's number.
    std::map<t_symbol*, int> name_arguments;
};

// By the names a box may give: NAME and vindrasol/NAME.
std::map<t_symbol*, ClassRecord*> records;
t_clock* pump = nullptr;
double start_time = 0.0;

// ---- values ----

bridge::Value value_of(const t_atom& a)
{
    if (a.a_type == A_FLOAT)
    {
        const double f = a.a_w.w_float;
        if (f == std::trunc(f) && std::fabs(f) < 9.2e18)
            return bridge::Value{bridge::Value::Long, static_cast<long>(f), 0.0, nullptr};
        return bridge::Value{bridge::Value::Float, 0, f, nullptr};
    }
    if (a.a_type == A_SYMBOL && a.a_w.w_symbol != nullptr)
        return bridge::Value{bridge::Value::Symbol, 0, 0.0, a.a_w.w_symbol->s_name};
    return bridge::Value{bridge::Value::Symbol, 0, 0.0, ""};
}

std::vector<bridge::Value> values_of(int argc, const t_atom* argv)
{
    std::vector<bridge::Value> values;
    for (int i = 0; i < argc; ++i)
        values.push_back(value_of(argv[i]));
    return values;
}

// ---- the host's side, seen from Pd ----

void send_to_outlet(void* pd_outlet, const char* selector, int argc, const bridge::Value* argv)
{
    auto* out = static_cast<t_outlet*>(pd_outlet);
    std::vector<t_atom> atoms = pd_atoms(argc, argv);
    const std::string s = selector;
    if (s == "bang" && argc == 0)
        outlet_bang(out);
    else if ((s == "int" || s == "float") && argc == 1 && atoms[0].a_type == A_FLOAT)
        outlet_float(out, atoms[0].a_w.w_float);
    else if (s == "symbol" && argc == 1 && atoms[0].a_type == A_SYMBOL)
        outlet_symbol(out, atoms[0].a_w.w_symbol);
    else if (s == "list")
        outlet_list(out, &s_list, argc, atoms.data());
    else
        outlet_anything(out, gensym(selector), argc, atoms.data());
}

void print_line(void* pd_object, bool is_error, const char* text)
{
    if (is_error)
        pd_error(pd_object, "%s", text);
    else
        post("%s", text);
}

void pump_tick(void*)
{
    bridge::tick(clock_gettimesince(start_time));
    clock_delay(pump, 1); // one Pd tick (clock_setunit)
}

// ---- new, free ----

// Where a box looks for the files its patch names: beside the patch that holds it,
// then along Pd's search path (the command line's -path, the preferences', extra).
std::vector<std::string> patch_folders_of(t_canvas* canvas)
{
    std::vector<std::string> folders;
    if (canvas != nullptr)
        folders.push_back(canvas_getdir(canvas)->s_name);
    const t_namelist* paths[] = {STUFF->st_temppath, STUFF->st_searchpath,
                                 sys_usestdpath ? STUFF->st_staticpath : nullptr};
    for (const t_namelist* p : paths)
        for (; p != nullptr; p = p->nl_next)
            folders.push_back(p->nl_string);
    return folders;
}

void* vobj_new(t_symbol* s, int argc, t_atom* argv)
{
    auto it = records.find(s);
    if (it == records.end())
        return nullptr;
    ClassRecord& r = *it->second;
    bridge::set_patch_folders(patch_folders_of(canvas_getcurrent()));
    auto* x = reinterpret_cast<t_vobj*>(pd_new(r.pd));
    // tolvexbox builds its stored patch when it is made, as Pd boxes on its own canvas.
    pdpatcher::Level* shown = r.name == "tolvexbox" ? pdpatcher::new_level("tolvexbox") : nullptr;
    bridge::Object* host = shown != nullptr
                               ? bridge::create_shown(r.name, values_of(argc, argv), x, shown)
                               : bridge::create(r.name, values_of(argc, argv), x);
    if (host == nullptr)
    {
        x->state = nullptr;
        pdpatcher::free_level(shown);
        pd_free(&x->obj.ob_pd);
        return nullptr;
    }
    auto* st = new State;
    x->state = st;
    st->shown = shown;
    st->host = host;
    st->canvas = canvas_getcurrent();
    const long signal_in = bridge::signal_inlets(host);
    st->signal_in = signal_in > 0 ? static_cast<int>(signal_in) : 0;
    // Every object of a class has the inlets its class's plug-in declares, so the
    // first one made tells Pd whether the left inlet takes a signal.
    if (st->signal_in > 0 && !r.signal_in)
    {
        class_domainsignalin(r.pd, static_cast<int>(offsetof(t_vobj, scalar)));
        r.signal_in = true;
    }
    for (int k = 1; k < st->signal_in; ++k)
        inlet_new(&x->obj, &x->obj.ob_pd, &s_signal, &s_signal);
    const std::vector<bool> outlets = bridge::outlets_signal(host);
    int signals = 0;
    for (std::size_t k = 0; k < outlets.size(); ++k)
    {
        if (outlets[k])
        {
            outlet_new(&x->obj, &s_signal);
            st->signal_index.push_back(signals++);
        }
        else
        {
            bridge::join_outlet(host, static_cast<int>(k), outlet_new(&x->obj, nullptr));
            st->signal_index.push_back(-1);
        }
    }
    return x;
}

void vobj_free(t_vobj* x)
{
    if (x->state == nullptr)
        return;
    // What it built goes first: the Pd boxes with their host objects, then the host's
    // copy of the stored patch with the builder itself.
    pdpatcher::free_level(x->state->shown);
    bridge::destroy(x->state->host);
    delete x->state;
    x->state = nullptr;
}

// ---- messages: on to the host's typed dispatch ----

void deliver(t_vobj* x, const char* selector, std::vector<bridge::Value> args)
{
    if (x->state != nullptr)
        bridge::send(x->state->host, selector, args);
}

void vobj_bang(t_vobj* x)
{
    deliver(x, "bang", {});
}

void vobj_float(t_vobj* x, t_float f)
{
    t_atom a;
    SETFLOAT(&a, f);
    const bridge::Value v = value_of(a);
    deliver(x, v.kind == bridge::Value::Long ? "int" : "float", {v});
}

void vobj_symbol(t_vobj* x, t_symbol* s)
{
    deliver(x, "symbol", {bridge::Value{bridge::Value::Symbol, 0, 0.0, s->s_name}});
}

void vobj_list(t_vobj* x, t_symbol*, int argc, t_atom* argv)
{
    deliver(x, "list", values_of(argc, argv));
}

// A name may hold blanks, which part the atoms of a Pd message: a message that takes
// a name last takes its atoms from there on, joined by single blanks.
void vobj_anything(t_vobj* x, t_symbol* s, int argc, t_atom* argv)
{
    std::vector<bridge::Value> values = values_of(argc, argv);
    const ClassRecord* r = records.at(pd_class(&x->obj.ob_pd)->c_name);
    auto name = r->name_arguments.find(s);
    if (name != r->name_arguments.end() && argc > name->second + 1)
    {
        std::string text;
        for (int i = name->second; i < argc; ++i)
        {
            char word[MAXPDSTRING];
            if (argv[i].a_type == A_SYMBOL)
                std::snprintf(word, sizeof word, "%s", argv[i].a_w.w_symbol->s_name);
            else
                atom_string(&argv[i], word, sizeof word);
            text += (i > name->second ? " " : "") + std::string(word);
        }
        values.resize(static_cast<std::size_t>(name->second));
        values.push_back(
            bridge::Value{bridge::Value::Symbol, 0, 0.0, gensym(text.c_str())->s_name});
    }
    deliver(x, s->s_name, values);
}

// ---- signals ----

// The Pd outlet k of x reaches a dac~.
bool reaches_dac(t_vobj* x, int k)
{
    static t_symbol* const s_dac = gensym("dac~");
    t_outlet* out = nullptr;
    for (t_outconnect* c = obj_starttraverseoutlet(&x->obj, &out, k); c != nullptr;)
    {
        t_object* to = nullptr;
        t_inlet* in = nullptr;
        int which = 0;
        c = obj_nexttraverseoutlet(c, &to, &in, &which);
        if (to != nullptr && pd_class(&to->ob_pd)->c_name == s_dac)
            return true;
    }
    return false;
}

// As hostrun does when signal processing starts, it says that it plays nothing for
// want of a connection, or that its status outlet reaches a dac~: at every start,
// and, as signals run, when an edit first gives it cause to.
void say_at_dsp(t_vobj* x, State* st)
{
    // An object of a patch still being built lacks what the build has yet to make.
    if (pdpatcher::being_built(st->canvas))
        return;
    std::vector<std::string> lines;
    if (std::string idle = bridge::idle_text(st->host); !idle.empty())
        lines.push_back(idle);
    const std::vector<bool> status = bridge::outlets_status(st->host);
    for (std::size_t k = 0; k < status.size(); ++k)
        if (status[k] && reaches_dac(x, static_cast<int>(k)))
            lines.push_back(bridge::status_text(static_cast<int>(k)));
    const bool starting = canvas_dspstate == 0 && !pdpatcher::resuming_after_build();
    if (!lines.empty() && (starting || !st->warned))
        for (const std::string& line : lines)
            pd_error(x, "%s: %s", class_getname(pd_class(&x->obj.ob_pd)), line.c_str());
    st->warned = !lines.empty();
}

t_int* vobj_perform(t_int* w)
{
    auto* x = reinterpret_cast<t_vobj*>(w[1]);
    State* st = x->state;
    const std::size_t bytes = static_cast<std::size_t>(st->n) * sizeof(float);
    // Pd may give an inlet and an outlet the same vector: every inlet is read first.
    for (std::size_t k = 0; k < st->pd_in.size(); ++k)
        std::memcpy(st->host_in[k], st->pd_in[k], bytes);
    bridge::dsp_perform(st->host);
    for (std::size_t k = 0; k < st->pd_out.size(); ++k)
        std::memcpy(st->pd_out[k], st->host_out[k], bytes);
    return w + 2;
}

void vobj_open(t_vobj* x)
{
    if (x->state != nullptr && x->state->shown != nullptr)
        pdpatcher::open(x->state->shown);
}

void vobj_click(t_vobj* x, t_floatarg, t_floatarg, t_floatarg, t_floatarg, t_floatarg)
{
    vobj_open(x);
}

void vobj_dsp(t_vobj* x, t_signal** sp)
{
    State* st = x->state;
    if (st != nullptr && st->shown != nullptr)
        pdpatcher::dsp(st->shown);
    if (st == nullptr || bridge::signal_inlets(st->host) < 0)
        return;
    int signal_out = 0;
    for (int index : st->signal_index)
        signal_out += index >= 0;
    const int total = st->signal_in + signal_out;
    if (total == 0)
        return;

    // The connections of each signal inlet and outlet, as the host counts them: an
    // outlet's are its own; an inlet's are found only among all the canvas's cords,
    // which in a large canvas takes long at every rebuild of Pd's signal chain.
    std::vector<short> counts(static_cast<std::size_t>(total), 0);
    for (std::size_t k = 0; k < st->signal_index.size(); ++k)
    {
        if (st->signal_index[k] < 0)
            continue;
        t_outlet* out = nullptr;
        for (t_outconnect* c = obj_starttraverseoutlet(&x->obj, &out, static_cast<int>(k));
             c != nullptr;)
        {
            t_object* to = nullptr;
            t_inlet* in = nullptr;
            int which = 0;
            c = obj_nexttraverseoutlet(c, &to, &in, &which);
            ++counts[static_cast<std::size_t>(st->signal_in + st->signal_index[k])];
        }
    }
    if (st->signal_in > 0)
    {
        t_linetraverser t;
        linetraverser_start(&t, st->canvas);
        while (linetraverser_next(&t))
            if (t.tr_ob2 == &x->obj && t.tr_inno < st->signal_in &&
                obj_issignaloutlet(t.tr_ob, t.tr_outno))
                ++counts[static_cast<std::size_t>(t.tr_inno)];
    }

    st->n = sp[0]->s_n;
    if (!bridge::dsp_prepare(st->host, sp[0]->s_sr, st->n, counts))
        return;
    say_at_dsp(x, st);
    st->pd_in.clear();
    st->pd_out.clear();
    st->host_in.clear();
    st->host_out.clear();
    for (int k = 0; k < st->signal_in; ++k)
    {
        st->pd_in.push_back(sp[k]->s_vec);
        st->host_in.push_back(bridge::inlet_vector(st->host, k));
    }
    for (int k = 0; k < signal_out; ++k)
    {
        st->pd_out.push_back(sp[st->signal_in + k]->s_vec);
        st->host_out.push_back(bridge::outlet_vector(st->host, k));
    }
    dsp_add(vobj_perform, 1, reinterpret_cast<t_int>(x));
}

// ---- classes ----

// Pd's own names for the object maker's method fn: "delread4~" for Pd's vd~.
std::string pd_names_of(t_gotfn fn, t_symbol* besides)
{
    std::string names;
    const t_class* maker = pd_objectmaker;
    for (int i = 0; i < maker->c_nmethod; ++i)
        if (maker->c_methods[i].me_fun == fn && maker->c_methods[i].me_name != besides)
            names +=
                std::string(names.empty() ? "" : " and ") + maker->c_methods[i].me_name->s_name;
    return names;
}

void add_class(const std::string& name)
{
    // Pd keeps a class it already has under another name; say so, once, and which
    // names still make Pd's.
    t_symbol* sym = gensym(name.c_str());
    const t_gotfn pd_own = zgetfn(&pd_objectmaker, sym);
    t_class* c = class_new(sym, reinterpret_cast<t_newmethod>(reinterpret_cast<t_method>(vobj_new)),
                           reinterpret_cast<t_method>(vobj_free), sizeof(t_vobj), CLASS_DEFAULT,
                           A_GIMME, A_NULL);
    const std::vector<std::string> names = bridge::messages(name);
    bool anything = false;
    for (const std::string& m : names)
        anything = anything || m == "anything";
    // An object that takes anything takes the messages Pd names apart too, as such.
    if (anything)
    {
        class_addbang(c, reinterpret_cast<t_method>(vobj_bang));
        class_addfloat(c, reinterpret_cast<t_method>(vobj_float));
        class_addsymbol(c, reinterpret_cast<t_method>(vobj_symbol));
        class_addlist(c, reinterpret_cast<t_method>(vobj_list));
        class_addanything(c, reinterpret_cast<t_method>(vobj_anything));
    }
    for (const std::string& m : names)
    {
        if (anything)
            continue;
        if (m == "bang")
            class_addbang(c, reinterpret_cast<t_method>(vobj_bang));
        else if (m == "int" || m == "float")
            class_addfloat(c, reinterpret_cast<t_method>(vobj_float));
        else if (m == "symbol")
            class_addsymbol(c, reinterpret_cast<t_method>(vobj_symbol));
        else if (m == "list")
            class_addlist(c, reinterpret_cast<t_method>(vobj_list));
        else
            class_addmethod(c, reinterpret_cast<t_method>(vobj_anything), gensym(m.c_str()),
                            A_GIMME, A_NULL);
    }
    class_addmethod(c, reinterpret_cast<t_method>(vobj_dsp), gensym("dsp"), A_CANT, A_NULL);
    if (name == "tolvexbox") // its canvas opens as a subpatch's does
    {
        class_addmethod(c, reinterpret_cast<t_method>(vobj_click), gensym("click"), A_FLOAT,
                        A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_NULL);
        class_addmethod(c, reinterpret_cast<t_method>(vobj_open), gensym("menu-open"), A_NULL);
    }
    static std::deque<ClassRecord> kept;
    kept.push_back(ClassRecord{name, c, false, {}});
    for (const std::string& m : names)
        if (const int k = bridge::name_argument(name, m); k >= 0)
            kept.back().name_arguments[gensym(m.c_str())] = k;
    records[sym] = &kept.back();
    // vindrasol/NAME makes this library's object whatever else has that name.
    t_symbol* full = gensym(("vindrasol/" + name).c_str());
    class_addcreator(reinterpret_cast<t_newmethod>(reinterpret_cast<t_method>(vobj_new)), full,
                     A_GIMME, A_NULL);
    records[full] = &kept.back();
    if (pd_own != nullptr)
        post("vindrasol: %s replaces the %s Pd has (Pd's own is still %s); %s always makes "
             "this library's",
             name.c_str(), name.c_str(), pd_names_of(pd_own, sym).c_str(), full->s_name);
}

std::string library_folder()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&add_class), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void vindrasol_setup(void)
{
    const std::vector<std::string> names =
        bridge::start(library_folder() + "/bundles", send_to_outlet, print_line);
    bridge::show_patches(pdpatcher::view());
    for (const std::string& name : names)
        add_class(name);
    start_time = clock_getlogicaltime();
    static char owner;
    pump = clock_new(&owner, reinterpret_cast<t_method>(pump_tick));
    clock_setunit(pump, 64, 1);
    clock_delay(pump, 1);
    post("vindrasol: %d objects", static_cast<int>(names.size()));
}
