#include "HostBridge.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "host/host.h"
#include "host/patcher_view.h"
#include "host/runtime.h"
#include "platform/random_seed.h"

namespace bridge
{

struct Object
{
    t_object* host;
    void* pd;
    std::string name;               // its class's
    std::vector<t_object*> proxies; // one per joined outlet
    t_object* patcher = nullptr;    // the shown patcher it builds in, if any
};

namespace
{

Sender send_to_pd = nullptr;
Printer print_to_pd = nullptr;
std::thread::id pd_thread;

// A Pd object and its class's name, for the console lines that concern it.
struct Owner
{
    void* pd = nullptr;
    std::string name;
};

// The Pd object of each host object.
std::mutex owners_mutex;
std::map<t_object*, Owner> owners;

// The Pd objects a message is being delivered to, or being made, innermost last: a
// console line without an object of its own concerns the innermost.
std::vector<Owner> delivering;

struct Delivery
{
    Delivery(void* pd, const std::string& name) { delivering.push_back(Owner{pd, name}); }
    ~Delivery() { delivering.pop_back(); }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

// Lines written on other threads wait here for Pd's thread, which prints them.
struct Waiting
{
    void* pd;
    bool error;
    std::string text;
};
std::mutex waiting_mutex;
std::vector<Waiting> waiting;

Owner owner_of(t_object* x)
{
    if (x != nullptr)
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        auto it = owners.find(x);
        if (it != owners.end())
            return it->second;
    }
    return Owner{};
}

// A line that concerns an object names it first, as Pd's own do ("zb~: no method for
// 'x'"), and a line an object posts about itself (object_post) is an error in Pd:
// only errors lead to their box (Find Last Error).
void echo(const host::ConsoleLine& line)
{
    std::string text = line.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    const bool on_pd = std::this_thread::get_id() == pd_thread;
    Owner owner = owner_of(line.object);
    if (owner.pd == nullptr && on_pd && !delivering.empty())
        owner = delivering.back();
    const bool error = line.kind == host::ConsoleLine::Error || line.object != nullptr;
    if (owner.pd != nullptr && text.compare(0, owner.name.size() + 1, owner.name + ":") != 0)
        text = owner.name + ": " + text;
    if (!on_pd)
    {
        std::lock_guard<std::mutex> lock(waiting_mutex);
        waiting.push_back(Waiting{owner.pd, error, text});
        return;
    }
    print_to_pd(owner.pd, error, text.c_str());
}

Value value_of(const t_atom& a)
{
    switch (a.a_type)
    {
    case A_LONG:
        return Value{Value::Long, a.a_w.w_long, 0.0, nullptr};
    case A_FLOAT:
        return Value{Value::Float, 0, a.a_w.w_float, nullptr};
    case A_SYM:
        return Value{Value::Symbol, 0, 0.0, a.a_w.w_sym ? a.a_w.w_sym->s_name : ""};
    default:
        return Value{Value::Symbol, 0, 0.0, ""};
    }
}

std::vector<t_atom> atoms_of(const std::vector<Value>& values)
{
    std::vector<t_atom> atoms;
    for (const Value& v : values)
        atoms.push_back(v.kind == Value::Long    ? host::long_atom(v.l)
                        : v.kind == Value::Float ? host::float_atom(v.f)
                                                 : host::sym_atom(v.s ? v.s : ""));
    return atoms;
}

// ---- the host object behind each Pd outlet ----

struct t_proxy
{
    t_object ob;
    void* pd_outlet;
};

t_class* proxy_class = nullptr;

t_proxy* proxy_new()
{
    return static_cast<t_proxy*>(newobject(proxy_class));
}

void proxy_anything(t_proxy* x, t_symbol* s, long argc, t_atom* argv)
{
    std::vector<Value> values;
    for (long i = 0; i < argc; ++i)
        values.push_back(value_of(argv[i]));
    send_to_pd(x->pd_outlet, s->s_name, static_cast<int>(values.size()), values.data());
}

bool is_module_folder(const std::string& folder, const std::string& name)
{
    struct stat st;
    return ::stat((folder + "/" + name + "/" + name + ".so").c_str(), &st) == 0;
}

// A seed in the environment fixes the instruments' random sources, as hostrun's
// --seed does.
void seed_from_environment()
{
    const char* text = std::getenv("VINDRASOL_SEED");
    if (text == nullptr || *text == '\0')
        return;
    errno = 0;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || seed > 4294967295ULL || text[0] == '-')
    {
        error("vindrasol: VINDRASOL_SEED takes a whole number from 0 to 4294967295; it was "
              "given %s",
              text);
        return;
    }
    platform::set_random_seed(static_cast<unsigned>(seed));
}

// Pd's batch mode runs as fast as it can, not in real time: its command line says so.
bool batch_mode()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    for (std::string word; std::getline(in, word, '\0');)
        if (word == "-batch")
            return true;
    return false;
}

} // namespace

std::vector<std::string> start(const std::string& bundles_folder, Sender send, Printer print)
{
    send_to_pd = send;
    print_to_pd = print;
    pd_thread = std::this_thread::get_id();
    host::set_console_echo(echo);
    // What a plug-in writes to standard error reaches Pd's window too, as an error.
    host::set_stderr_echo(
        [](t_object* x, const std::string& text) {
            echo(host::ConsoleLine{host::ConsoleLine::Error, x, text});
        });
    host::set_outlet_log(false);
    // Live, what takes longer than a vector is done off Pd's thread; in batch mode it
    // is waited for, so that a render equals hostrun's.
    host::set_plays_live(!batch_mode());
    seed_from_environment();
    proxy_class = class_new("vindrasol outlet", proxy_new, nullptr,
                            static_cast<long>(sizeof(t_proxy)), nullptr, A_NOTHING);
    class_addmethod(proxy_class, proxy_anything, "anything", A_GIMME, A_NOTHING);

    std::vector<std::string> names;
    if (DIR* dir = ::opendir(bundles_folder.c_str()))
    {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.' && is_module_folder(bundles_folder, e->d_name))
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    else
        error("vindrasol: no bundles in %s", bundles_folder.c_str());
    std::sort(names.begin(), names.end());
    host::add_bundle_path(bundles_folder);
    std::vector<std::string> loaded;
    for (const std::string& name : names)
        if (host::load_bundle(bundles_folder + "/" + name) && host::find_class(name) != nullptr)
            loaded.push_back(name);
    return loaded;
}

std::vector<std::string> messages(const std::string& class_name)
{
    return host::class_messages(class_name);
}

int name_argument(const std::string& class_name, const std::string& selector)
{
    const std::vector<short> codes = host::message_arguments(class_name, selector);
    return !codes.empty() && (codes.back() == A_SYM || codes.back() == A_DEFSYM)
               ? static_cast<int>(codes.size()) - 1
               : -1;
}

void set_patch_folders(const std::vector<std::string>& folders)
{
    host::set_creation_folders(folders);
}

Object* create(const std::string& class_name, const std::vector<Value>& args, void* pd_object)
{
    t_object* x;
    {
        Delivery d(pd_object, class_name);
        x = host::new_object(class_name, atoms_of(args));
    }
    if (x == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        owners[x] = Owner{pd_object, class_name};
    }
    return new Object{x, pd_object, class_name, {}};
}

void destroy(Object* x)
{
    if (x == nullptr)
        return;
    {
        Delivery d(x->pd, x->name);
        host::free_object(x->host);
    }
    for (t_object* p : x->proxies)
        object_free(p);
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        owners.erase(x->host);
    }
    if (x->patcher != nullptr)
        host::free_object(x->patcher);
    delete x;
}

long signal_inlets(Object* x)
{
    return host::signal_inlets(x->host);
}

std::vector<bool> outlets_signal(Object* x)
{
    std::vector<bool> list;
    for (int k = 0; k < host::outlet_count(x->host); ++k)
        list.push_back(host::outlet_is_signal(x->host, k));
    return list;
}

std::vector<bool> outlets_status(Object* x)
{
    std::vector<bool> list;
    for (int k = 0; k < host::outlet_count(x->host); ++k)
        list.push_back(host::outlet_is_status(x->host, k));
    return list;
}

std::string status_text(int outlet)
{
    return host::status_text(outlet);
}

void join_outlet(Object* x, int outlet, void* pd_outlet)
{
    t_proxy* p = proxy_new();
    if (p == nullptr)
        return;
    p->pd_outlet = pd_outlet;
    x->proxies.push_back(&p->ob);
    host::connect(x->host, outlet, &p->ob, 0);
}

bool send(Object* x, const std::string& selector, const std::vector<Value>& args)
{
    Delivery d(x->pd, x->name);
    return host::send(x->host, selector, atoms_of(args));
}

bool dsp_prepare(Object* x, double sample_rate, long n, const std::vector<short>& counts)
{
    Delivery d(x->pd, x->name);
    return host::dsp_prepare(x->host, sample_rate, n, counts);
}

std::string idle_text(Object* x)
{
    const std::vector<host::IdleSignalObject> idle = host::prepared_idle(x->host);
    return idle.empty() ? std::string() : host::idle_text(idle.front());
}

float* inlet_vector(Object* x, int k)
{
    return host::inlet_vector(x->host, k);
}

float* outlet_vector(Object* x, int k)
{
    return host::signal_outlet_vector(x->host, k);
}

void dsp_perform(Object* x)
{
    host::dsp_perform(x->host);
}

void tick(double ms)
{
    // The host keeps every console line; a session of hours clears them now and then.
    static long ticks = 0;
    if (++ticks % 4096 == 0)
        host::console_clear();
    host::set_time(ms);
    host::run_scheduler();
    std::vector<Waiting> lines;
    {
        std::unique_lock<std::mutex> lock(waiting_mutex, std::try_to_lock);
        if (lock.owns_lock())
            lines.swap(waiting);
    }
    for (const Waiting& w : lines)
        print_to_pd(w.pd, w.error, w.text.c_str());
}

// ---- patches shown as Pd boxes ----

namespace
{

PatchView pd_view = {};

void* view_make_box(void* level, const std::string& text)
{
    return pd_view.make_box(level, text.c_str());
}

void* view_subpatcher(void* box)
{
    return pd_view.subpatcher(box);
}

bool view_connect(void* level, void* from, int outlet, void* to, int inlet)
{
    return pd_view.connect(level, from, outlet, to, inlet);
}

bool view_set_value(void* box, const std::vector<t_atom>& value)
{
    std::vector<Value> values;
    for (const t_atom& a : value)
        values.push_back(value_of(a));
    return pd_view.set_value(box, static_cast<int>(values.size()), values.data());
}

void view_place(void* box, double x, double y)
{
    pd_view.place(box, x, y);
}

void view_built(void* level)
{
    pd_view.built(level);
}

} // namespace

void show_patches(const PatchView& view)
{
    pd_view = view;
    host::set_patcher_view(host::PatcherView{view_make_box, view_subpatcher, view_connect,
                                             view_set_value, view_place, view_built});
}

Object* create_shown(const std::string& class_name, const std::vector<Value>& args, void* pd_object,
                     void* level)
{
    t_object* patcher = host::new_object(std::string("patcher"), std::vector<t_atom>());
    if (patcher == nullptr)
        return nullptr;
    host::show_patcher(patcher, level);
    t_object* x;
    {
        Delivery d(pd_object, class_name);
        x = host::new_object(class_name, atoms_of(args), patcher);
    }
    if (x == nullptr)
    {
        host::free_object(patcher);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        owners[x] = Owner{pd_object, class_name};
    }
    return new Object{x, pd_object, class_name, {}, patcher};
}

} // namespace bridge
