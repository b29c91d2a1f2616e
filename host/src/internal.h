// The host's own records, shared by its source files.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/runtime.h"

struct MethodEntry
{
    t_symbol* name;
    host_detail::generic_fn fn;
    host_detail::Thunk thunk;
    std::vector<short> codes; // up to, not including, A_NOTHING
};

struct t_class
{
    t_symbol* name = nullptr;
    host_detail::generic_fn newfn = nullptr;
    host_detail::NewThunk newthunk = nullptr;
    std::vector<short> newcodes;
    host_detail::generic_fn freefn = nullptr;
    host_detail::Thunk freethunk = nullptr;
    long size = 0;
    bool signal = false;
    std::vector<MethodEntry> methods;

    const MethodEntry* find(t_symbol* selector) const;
};

struct Connection
{
    t_object* to;
    int inlet;
    long serial;     // to's, so that an object made later at the same address is not taken for it
    long hidden = 0; // the fifth value of a patcher's "connect"
};

struct Outlet
{
    t_object* owner;
    bool signal;
    bool status = false; // carries a status, not sound
    std::vector<Connection> connections;
    int probes = 0;
    std::vector<host::OutletMessage> log;
};

// Per-object state of the host, behind the object header's o_host.
struct t_host_data
{
    std::vector<Outlet*> outlets; // left to right
    long signal_inlets = -1;      // set by z_dsp_setup; -1 for message objects
    t_object* patcher = nullptr;  // the patcher that holds the object
    t_object* box = nullptr;      // its box
    long serial = 0;              // creation order
    // The objects whose outlets connect to this one, once per connection: freeing
    // it then visits only them.
    std::vector<t_object*> senders;

    // A box: the object behind it and its text. A patcher: its boxes in order.
    t_object* box_object = nullptr;
    // A shown patcher: the other host's level; a box made in one: its box there.
    void* shown = nullptr;
    std::string box_text;
    std::vector<t_object*> boxes;

    std::map<t_symbol*, std::vector<t_atom>> attributes;
    // A box: the value last given to it through object_setvalueof.
    std::vector<t_atom> value;
    bool has_value = false;

    // Signal state, rebuilt by each dsp start.
    std::vector<std::vector<float>> feeds; // per inlet, empty when not fed
    std::vector<std::vector<float>> in_vectors;
    std::vector<std::vector<float>> out_vectors; // per signal outlet
    std::vector<t_signal> signals;
    std::vector<t_signal*> signal_list;
    struct Source
    {
        const float* from;
        float* to;
    };
    std::vector<Source> sources;
    // What dsp_prepare collected: each routine followed by its words; and, when that
    // was none for want of a connection, what it lacks.
    std::vector<std::vector<t_int>> own_steps;
    std::vector<host::IdleSignalObject> prepared_idle;
};

namespace host_internal
{

// Guards the tables of classes, objects and connections.
std::recursive_mutex& table_mutex();

// A number as a long: truncated toward zero, saturated, NaN as 0.
long saturating_long(double f);

t_host_data* data(void* x);
const char* class_name(void* x);
bool is_signal_object(void* x);

// Calls x's method for selector with atoms converted to its registered types;
// false, with a console error, when x has no such method.
bool dispatch(void* x, t_symbol* selector, long argc, const t_atom* argv);
// Converts atoms to the registered types of codes; false, with a console error,
// when an atom cannot stand for its argument.
bool convert(const char* owner, t_symbol* selector, const std::vector<short>& codes, long argc,
             const t_atom* argv, std::vector<host_detail::Arg>& args);
// Calls x's method for selector with arguments already in the host's form.
bool call_raw(void* x, t_symbol* selector, const host_detail::Arg* args);

// While a hush lives, what the calling thread writes to the console is dropped.
struct ConsoleHush
{
    ConsoleHush();
    ~ConsoleHush();
    bool saved;
};

// The objects alive, in creation order.
std::vector<t_object*> live_objects();
bool is_live(t_object* x);
void register_object(t_object* x);
void forget_object(t_object* x);
long serial_of(void* x);

// Marks x as in use by the calling thread while a message or a scheduled call reaches
// it; false when the object of that serial is gone. Freeing an object waits until no
// other thread uses it.
bool acquire(t_object* x, long serial);
void release(t_object* x);

// The patcher that the calling thread makes new objects in while the scope lives:
// the root patcher otherwise.
struct CreationScope
{
    explicit CreationScope(t_object* patcher);
    ~CreationScope();
    t_object* saved;
};
t_object* creation_patcher();
void set_root_patcher(t_object* root);

// The class that setup registers while a module's main runs.
const std::string& loading_module();

t_class* registered_class(const std::string& name);
void register_class(const std::string& name, t_class* c);
void register_builtin_classes();
void register_builtin_patcher();
void register_builtin_ports();
void register_builtin_boxes();

// ---- patchers ----
bool is_patcher(void* x);
bool is_box(void* x);
// The object a box stands for in a connection: the object behind it (the box itself
// when it has none).
t_object* behind(t_object* x);
// A subpatcher's inlets and outlets are its inlet and outlet objects, in the order
// they were made.
bool is_port(void* x, bool outlet);
int port_count(t_object* patcher, bool outlets);
t_object* port(t_object* patcher, bool outlet, int k);
// Connects outlet to inlet, through a subpatcher's port objects; false with a
// console error when either is missing.
bool connect_objects(t_object* from, int outlet, t_object* to, int inlet, long hidden);
// The other host's box of a box made in a shown patcher, or null; gives it a value.
void* shown_box(void* box);
bool shown_value(void* shown, const std::vector<t_atom>& value);
void shown_place(void* shown, double x, double y);
// Sends atoms as a message box does: a leading symbol is the selector, a single
// number an int or a float, anything else a list.
void send_atoms(void* outlet, long argc, t_atom* argv);

void cancel_scheduled(void* x);
void dsp_forget(t_object* x);
void dac_accumulate(long channel, const float* samples, long n);
void dac_reserve(long channels);
double default_sample_rate();

} // namespace host_internal
