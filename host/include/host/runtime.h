// Driving the host: loading bundles, building patches, running signal vectors and
// the scheduler. The patch runner and the tests use it; plug-ins never do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/atoms.h"
#include "host/buffers.h"
#include "host/objects.h"

namespace host
{

// ---- atoms ----
HOST_API t_atom long_atom(long v);
HOST_API t_atom float_atom(double v);
HOST_API t_atom sym_atom(const char* text);
// Box-text words: integers become long atoms, numbers with a point or exponent
// float atoms, anything else symbols.
HOST_API t_atom word_atom(const std::string& word);
HOST_API std::vector<t_atom> words_atoms(const std::vector<std::string>& words);
HOST_API std::vector<std::string> split_words(const std::string& text);
// "1 2.5 abc": "%ld", "%.9g" and the symbol's text, blank-separated.
HOST_API std::string atoms_text(const std::vector<t_atom>& atoms);

// ---- console ----
struct ConsoleLine
{
    enum Kind
    {
        Post,
        Error
    } kind;
    t_object* object; // null unless object_post or object_error
    std::string text; // as formatted; ends in "\n" only when the format did
};
HOST_API std::vector<ConsoleLine> console_lines();
HOST_API void console_clear();
// Where lines are echoed as they are written; by default to standard error as
// "post: TEXT" and "error: TEXT". An empty function echoes nothing.
HOST_API void set_console_echo(std::function<void(const ConsoleLine&)> echo);
// Where stderr_printf's and object_stderr's text goes instead of standard error (an
// empty function: there), with the object it was written for, or null.
HOST_API void set_stderr_echo(std::function<void(t_object*, const std::string&)> echo);

// ---- modules ----
// Folders searched for a bundle named after a class that is not yet known.
HOST_API void add_bundle_path(const std::string& folder);
// Loads the bundle in folder (its module folder/NAME.so, NAME the folder's name),
// makes it known to the bundle services and calls its main, once per process.
// False, with a console error, when it is missing or has no main.
HOST_API bool load_bundle(const std::string& folder);
// Sets up a module linked into the program as if a bundle named name were loaded.
HOST_API bool load_module(const std::string& name, int (*main_routine)());
// The class of that name, loading its bundle from the bundle paths when needed.
HOST_API t_class* find_class(const std::string& name);

// ---- patches ----
HOST_API t_object* root_patcher();
// Makes a box in patcher (the root patcher when null) from a box text; returns the
// object behind it, or null with a console error.
HOST_API t_object* new_object(const std::string& box_text, t_object* patcher = nullptr);
// The same for a class name and its creation arguments.
HOST_API t_object* new_object(const std::string& class_name, const std::vector<t_atom>& args,
                              t_object* patcher = nullptr);
HOST_API void free_object(t_object* x);
HOST_API int inlet_count(t_object* x);
HOST_API int outlet_count(t_object* x);
HOST_API bool outlet_is_signal(t_object* x, int outlet);
// An outlet its object marked as its status (outlet_status).
HOST_API bool outlet_is_status(t_object* x, int outlet);
// Connects outlet to inlet, counted from 0 at the left. False when either is missing.
HOST_API bool connect(t_object* from, int outlet, t_object* to, int inlet);
// Delivers a message as a patch would; false with a console error when x lacks it.
HOST_API bool send(t_object* x, const std::string& selector, std::vector<t_atom> args = {});
HOST_API void set_disabled(t_object* x, bool disabled);
// A box's attribute values (empty when unset).
HOST_API std::vector<t_atom> attribute(t_object* x, const std::string& name);
// What patcher holds, a line each and subpatchers indented below their box:
//   patcher
//     @NAME VALUE...                  its attributes, by name
//     box N: TEXT [(no object)]       boxes numbered from 0
//       @NAME VALUE...                the box's attributes
//       value VALUE...                what object_setvalueof last gave it
//     connect N OUTLET N INLET [FIFTH]  the fifth "connect" value when not 0
HOST_API std::string patcher_text(t_object* patcher);

// ---- what outlets sent ----
struct OutletMessage
{
    t_symbol* selector; // "bang", "int", "float", "list" or the message's own
    std::vector<t_atom> atoms;
};
HOST_API std::vector<OutletMessage> outlet_log(t_object* x, int outlet);
HOST_API void outlet_log_clear();

// ---- signals ----
// Marks a signal outlet as connected to a probe, so its object sees a count > 0.
HOST_API void probe_outlet(t_object* x, int outlet);
// Feeds an inlet with samples for every following vector (copied; length of the
// vector size), counted as a connection.
HOST_API void feed_inlet(t_object* x, int inlet, const std::vector<float>& samples);
// Sends "dsp" to every signal object in signal order and builds the chain.
HOST_API void dsp_start(double sample_rate, long vector_size);
// The rate objects are made for before the first dsp start (44100 at first).
HOST_API void set_sample_rate(double sample_rate);
HOST_API void dsp_stop();
HOST_API bool dsp_running();
HOST_API double sample_rate();
HOST_API long vector_size();
// Runs one vector of the chain; the clock follows the rendered time.
HOST_API void dsp_tick();
HOST_API long vectors_run();
// The last vector of a signal outlet (null when it has none).
HOST_API const float* outlet_vector(t_object* x, int outlet);
// A signal object with signal outlets whose dsp method added nothing to the chain
// at the last dsp start, and would have with its open signal ports connected: it
// plays nothing, and the open ports listed are those it will not play without.
struct IdleSignalObject
{
    t_object* object;
    std::string class_name;
    std::vector<int> open_inlets;  // counted as connect counts them
    std::vector<int> open_outlets; // the same
};
HOST_API std::vector<IdleSignalObject> idle_signal_objects();
// Why x plays silence, as it says itself when asked: a class may have an A_CANT
// method "whysilent" (object, char* text, long size) that writes a few words
// ("bypassed", "no taal") into text, or nothing when it would sound. "muted" comes
// first when the host mutes it. Empty when neither says anything.
HOST_API std::string silence_reason(t_object* x);
// The signal objects with signal outlets (the subpatchers' ports aside), in signal
// order at the last dsp start, whose signal outlets have sent nothing but zeros in
// every vector run since, or that say why they are silent (silence_reason).
struct SilentSignalObject
{
    t_object* object;
    std::string class_name;
    std::string why; // silence_reason
};
HOST_API std::vector<SilentSignalObject> silent_signal_objects();
// Its open ports: "outlets 2 and 3 are", "inlet 0 and outlet 1 are", "outlet 3 is".
HOST_API std::string open_ports_text(const IdleSignalObject& idle);
// What a host says of such an object after its name: "outlets 2 and 3 are not
// connected: it plays nothing".
HOST_API std::string idle_text(const IdleSignalObject& idle);
// A status outlet connected to a dac~, as the objects stand now.
struct StatusIntoDac
{
    t_object* object;
    std::string class_name;
    int outlet;
};
HOST_API std::vector<StatusIntoDac> status_outlets_into_dacs();
// What a host says of it after the object's name: "outlet 1 is its status, not sound".
HOST_API std::string status_text(int outlet);
// The output channels of the dac~ objects (channel numbers from 1), last vector.
HOST_API int dac_channels();
HOST_API const float* dac_vector(int channel);

// ---- one object at a time: for a host that orders the signal graph itself ----
// Makes x's signal vectors of n samples at sample_rate and calls its dsp method with
// counts (its signal inlets, then its signal outlets), as dsp_start does; the routines
// it adds run by dsp_perform(x) alone, never in the chain. False when x is no signal
// object.
HOST_API bool dsp_prepare(t_object* x, double sample_rate, long n,
                          const std::vector<short>& counts);
// x's signal inlets and outlets, from the left, valid until its next dsp_prepare: the
// caller fills the inlets before each dsp_perform and reads the outlets after it.
HOST_API float* inlet_vector(t_object* x, int signal_inlet);
HOST_API float* signal_outlet_vector(t_object* x, int signal_outlet);
// Runs x's routines once over its vectors.
HOST_API void dsp_perform(t_object* x);
// After dsp_prepare: x when it plays nothing for want of a connection, as
// idle_signal_objects has it after a dsp start; else none.
HOST_API std::vector<IdleSignalObject> prepared_idle(t_object* x);
// The signal inlets z_dsp_setup gave x; -1 for a message object.
HOST_API long signal_inlets(t_object* x);
// The messages a patch can send to the class of that name (none of its A_CANT ones).
HOST_API std::vector<std::string> class_messages(const std::string& class_name);
// The argument types a message of that class is registered with (empty for none).
HOST_API std::vector<short> message_arguments(const std::string& class_name,
                                              const std::string& selector);
// Whether outlets keep what they send for outlet_log (on at first); a host that plays
// for hours turns it off.
HOST_API void set_outlet_log(bool on);

// ---- files named in a patch ----
// The folder of the patch being played: a relative path given to open_patch_file
// is looked up there first. Empty (at first): only the current folder.
HOST_API void set_patch_folder(const std::string& folder);
// The folders patch_folders gives on the calling thread from now on, in place of the
// patch's folder: for a host whose objects live in patches of their own, such as
// Pd's canvases, which sets them before it makes each.
HOST_API void set_creation_folders(const std::vector<std::string>& folders);

// ---- live or offline (host_plays_live) ----
HOST_API void set_plays_live(bool live);

// ---- scheduler and clock ----
// Runs every due call in order; returns how many ran.
HOST_API int run_scheduler();
HOST_API int scheduled_count();
HOST_API void set_time(double ms);
HOST_API double time_ms();

// ---- threads ----
// The scheduler on a thread of its own, as a live host runs it: while the object
// lives, calls run as they come due. When it goes, the thread stops and the calls
// already due run once more on the thread that lets it go.
class HOST_API SchedulerThread
{
public:
    SchedulerThread();
    ~SchedulerThread();
    SchedulerThread(const SchedulerThread&) = delete;
    SchedulerThread& operator=(const SchedulerThread&) = delete;

private:
    struct State;
    State* state_;
};

// The signal chain on an audio thread of its own, vector after vector while the
// object lives, so that messages from other threads arrive while vectors render.
// After each vector the audio thread calls after_vector, which sees that vector's
// outlets. When the object goes, the thread stops after the vector under way.
class HOST_API AudioThread
{
public:
    explicit AudioThread(std::function<void()> after_vector = {});
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    long vectors() const; // rendered so far
    // Returns once vectors() has reached n.
    void wait_for(long n) const;

private:
    struct State;
    State* state_;
};

// ---- print ----
// Puts "@N " (N the vectors run so far) before each line that print writes.
HOST_API void set_print_timestamps(bool on);

// ---- sample buffers ----
// A buffer~ named name, bound to its symbol.
HOST_API t_buffer* new_buffer(const std::string& name, long frames, long channels,
                              double sample_rate);

} // namespace host
