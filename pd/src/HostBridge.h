// The host side of the Pd library, in terms that need neither the host's headers nor
// Pd's: both name their atoms, symbols, objects and classes alike, so no file can
// include the two. Pd's side (vindrasol.cpp) speaks only through these.
#pragma once

#include <string>
#include <vector>

namespace bridge
{

// An atom on its way between the two.
struct Value
{
    enum Kind
    {
        Long,
        Float,
        Symbol
    } kind;
    long l;
    double f;
    const char* s; // a symbol's text
};

// What a host outlet sends, handed to the Pd outlet it was joined to.
using Sender = void (*)(void* pd_outlet, const char* selector, int argc, const Value* argv);
// A console line; pd_object is the Pd object it concerns, or null.
using Printer = void (*)(void* pd_object, bool error, const char* text);

// Makes the host ready for Pd: its console through print, its outlets through send,
// no outlet log; then loads every bundle in bundles_folder. The class names loaded.
std::vector<std::string> start(const std::string& bundles_folder, Sender send, Printer print);
// The messages of a class that a patch may send.
std::vector<std::string> messages(const std::string& class_name);
// The argument of a message that takes a name, which may hold blanks, when it is the
// last one: its number from 0, or -1 for none.
int name_argument(const std::string& class_name, const std::string& selector);

struct Object;

// The folders where the objects made from now on, on this thread, look for the files
// their patch names, before the current folder.
void set_patch_folders(const std::vector<std::string>& folders);

// A host object of the class with those creation arguments, made for the Pd object
// pd_object; null, after its console lines, when it cannot be made.
Object* create(const std::string& class_name, const std::vector<Value>& args, void* pd_object);
void destroy(Object* x);

// Its signal inlets (-1 for a message object) and outlets, left to right.
long signal_inlets(Object* x);
std::vector<bool> outlets_signal(Object* x);
// Its outlets that carry its status rather than sound, left to right, and what to say
// of one that reaches a dac~ ("outlet 1 is its status, not sound").
std::vector<bool> outlets_status(Object* x);
std::string status_text(int outlet);
// What the host outlet (message outlets, counted among all) sends goes to pd_outlet.
void join_outlet(Object* x, int outlet, void* pd_outlet);

// Delivers a message through the host's typed dispatch; false when x lacks it.
bool send(Object* x, const std::string& selector, const std::vector<Value>& args);

// The host's dsp set-up for x alone; counts: connections of its signal inlets, then
// of its signal outlets.
bool dsp_prepare(Object* x, double sample_rate, long n, const std::vector<short>& counts);
// After dsp_prepare: what x lacks to play, as the host says it ("outlets 2 and 3 are
// not connected: it plays nothing"); empty when it plays.
std::string idle_text(Object* x);
float* inlet_vector(Object* x, int k);
float* outlet_vector(Object* x, int k);
void dsp_perform(Object* x);

// Between two vectors: the host's clock to ms, its due calls run, and console lines
// written on other threads printed.
void tick(double ms);

// ---- patches shown as Pd boxes ----

// Pd's side of the host's patcher operations on a shown patch: a level is Pd's handle
// of a canvas the patch is shown in, a box its handle of a box made there.
struct PatchView
{
    void* (*make_box)(void* level, const char* text);
    void* (*subpatcher)(void* box);
    bool (*connect)(void* level, void* from, int outlet, void* to, int inlet);
    bool (*set_value)(void* box, int argc, const Value* argv);
    void (*place)(void* box, double x, double y); // where the stored patch puts it
    void (*built)(void* level); // all that is built in it and its subpatches is made
};
void show_patches(const PatchView& view);

// As create, but the boxes the object makes in its patcher are made in level;
// destroy frees that patcher with the object.
Object* create_shown(const std::string& class_name, const std::vector<Value>& args, void* pd_object,
                     void* level);

} // namespace bridge
