#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <unordered_set>

#include "internal.h"

namespace
{

// Making or freeing an object costs no time in the number of live ones.
struct ObjectTable
{
    std::map<long, t_object*> live; // by serial: creation order
    std::unordered_set<t_object*> live_set;
    long next_serial = 1;
    t_object* root = nullptr;
};

ObjectTable& objects()
{
    static ObjectTable* t = new ObjectTable;
    return *t;
}

// Each thread makes its boxes in a patcher of its own choosing.
thread_local t_object* creation_scope = nullptr;

// How many threads are delivering to an object or running its scheduled calls.
struct Uses
{
    std::mutex mutex;
    std::condition_variable released;
    std::map<t_object*, int> count;
};

Uses& uses()
{
    static Uses* u = new Uses;
    return *u;
}

// The objects that the calling thread is delivering to, innermost last.
thread_local std::vector<t_object*> in_use;

// Waits until only the calling thread itself may still be inside x.
void wait_unused(t_object* x)
{
    const int own = static_cast<int>(std::count(in_use.begin(), in_use.end(), x));
    Uses& u = uses();
    std::unique_lock<std::mutex> lock(u.mutex);
    u.released.wait(lock,
                    [&]
                    {
                        auto it = u.count.find(x);
                        return it == u.count.end() || it->second <= own;
                    });
}

// A patcher's boxes are mostly freed last first, as a patch closes: found from the end.
void drop_box(std::vector<t_object*>& boxes, t_object* box)
{
    auto it = std::find(boxes.rbegin(), boxes.rend(), box);
    if (it != boxes.rend())
        boxes.erase(std::next(it).base());
}

} // namespace

namespace host_internal
{

std::recursive_mutex& table_mutex()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

t_host_data* data(void* x)
{
    return x ? static_cast<t_object*>(x)->o_host : nullptr;
}

const char* class_name(void* x)
{
    return object_classname(x)->s_name;
}

bool is_signal_object(void* x)
{
    t_host_data* d = data(x);
    return d != nullptr && d->signal_inlets >= 0;
}

std::vector<t_object*> live_objects()
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    std::vector<t_object*> list;
    list.reserve(objects().live.size());
    for (const auto& entry : objects().live)
        list.push_back(entry.second);
    return list;
}

bool is_live(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    return x != nullptr && objects().live_set.count(x) != 0;
}

void register_object(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    x->o_host->serial = objects().next_serial++;
    objects().live.emplace_hint(objects().live.end(), x->o_host->serial, x);
    objects().live_set.insert(x);
}

void forget_object(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    objects().live.erase(x->o_host->serial);
    objects().live_set.erase(x);
}

long serial_of(void* x)
{
    t_host_data* d = data(x);
    return d ? d->serial : 0;
}

bool acquire(t_object* x, long serial)
{
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        if (objects().live_set.count(x) == 0 || x->o_host->serial != serial)
            return false;
        std::lock_guard<std::mutex> count(uses().mutex);
        ++uses().count[x];
    }
    in_use.push_back(x);
    return true;
}

void release(t_object* x)
{
    auto it = std::find(in_use.rbegin(), in_use.rend(), x);
    if (it != in_use.rend())
        in_use.erase(std::next(it).base());
    Uses& u = uses();
    {
        std::lock_guard<std::mutex> lock(u.mutex);
        auto c = u.count.find(x);
        if (c != u.count.end() && --c->second <= 0)
            u.count.erase(c);
    }
    u.released.notify_all();
}

CreationScope::CreationScope(t_object* patcher) : saved(creation_scope)
{
    creation_scope = patcher;
}

CreationScope::~CreationScope()
{
    creation_scope = saved;
}

t_object* creation_patcher()
{
    return creation_scope ? creation_scope : objects().root;
}

void set_root_patcher(t_object* root)
{
    objects().root = root;
}

} // namespace host_internal

using namespace host_internal;

void* newobject(t_class* c)
{
    if (c == nullptr)
        return nullptr;
    auto* x = static_cast<t_object*>(std::calloc(1, static_cast<std::size_t>(c->size)));
    if (x == nullptr)
        return nullptr;
    x->o_class = c;
    x->ob_sym = c->name;
    x->o_host = new t_host_data;
    x->o_host->patcher = creation_patcher(); // null only for the root patcher itself
    register_object(x);
    return x;
}

void* object_alloc(t_class* c)
{
    return newobject(c);
}

void object_free(void* p)
{
    auto* x = static_cast<t_object*>(p);
    if (x == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        if (objects().live_set.count(x) == 0)
            return;
    }
    t_host_data* d = x->o_host;

    // A box goes with its object, and a patcher with its boxes.
    if (t_object* inner = d->box_object)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(table_mutex());
            d->box_object = nullptr;
            data(inner)->box = nullptr;
        }
        object_free(inner);
    }
    while (!d->boxes.empty())
        object_free(d->boxes.back());

    // From here on nothing reaches x: no message through a connection, no scheduled
    // call, no vector; what is under way on other threads ends first.
    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        for (t_object* sender : d->senders)
            for (Outlet* o : sender->o_host->outlets)
                o->connections.erase(std::remove_if(o->connections.begin(), o->connections.end(),
                                                    [x](const Connection& c) { return c.to == x; }),
                                     o->connections.end());
        for (Outlet* o : d->outlets)
            for (const Connection& c : o->connections)
            {
                std::vector<t_object*>& senders = data(c.to)->senders;
                senders.erase(std::find(senders.begin(), senders.end(), x));
            }
        // Only a box, or the object behind one, is among a patcher's boxes; any other
        // object may outlive the patcher it was made in.
        if (d->box != nullptr && d->patcher != nullptr)
        {
            drop_box(data(d->patcher)->boxes, d->box);
            data(d->box)->patcher = nullptr; // its box, freed below, is out already
        }
        else if (is_box(x) && d->patcher != nullptr)
            drop_box(data(d->patcher)->boxes, x);
        forget_object(x);
    }
    wait_unused(x);
    cancel_scheduled(x);
    dsp_forget(x);

    if (x->o_class->freefn != nullptr)
        x->o_class->freethunk(x->o_class->freefn, x, nullptr);

    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        for (Outlet* o : d->outlets)
            delete o;
        d->outlets.clear();
    }
    if (t_object* box = d->box)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(table_mutex());
            data(box)->box_object = nullptr;
        }
        object_free(box);
    }
    delete d;
    std::free(x);
}

long object_method_typed(void* x, t_symbol* s, long argc, t_atom* argv, t_atom* rv)
{
    if (rv != nullptr)
        atom_setlong(rv, 0);
    if (x == nullptr || s == nullptr)
        return 1;
    return dispatch(x, s, argc, argv) ? 0 : 1;
}
