#include <algorithm>
#include <cstdlib>

#include "internal.h"

namespace
{

struct ObjectTable
{
    std::vector<t_object*> live;
    long next_serial = 1;
    t_object* creation_patcher = nullptr;
    t_object* root = nullptr;
};

ObjectTable& objects()
{
    static ObjectTable* t = new ObjectTable;
    return *t;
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
    return objects().live;
}

void register_object(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    x->o_host->serial = objects().next_serial++;
    objects().live.push_back(x);
}

void forget_object(t_object* x)
{
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    auto& live = objects().live;
    live.erase(std::remove(live.begin(), live.end(), x), live.end());
}

CreationScope::CreationScope(t_object* patcher) : saved(objects().creation_patcher)
{
    objects().creation_patcher = patcher;
}

CreationScope::~CreationScope()
{
    objects().creation_patcher = saved;
}

t_object* creation_patcher()
{
    t_object* p = objects().creation_patcher;
    return p ? p : objects().root;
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
        auto& live = objects().live;
        if (std::find(live.begin(), live.end(), x) == live.end())
            return;
    }
    t_host_data* d = x->o_host;

    // A box goes with its object, and a patcher with its boxes.
    if (d->box_object != nullptr)
    {
        t_object* inner = d->box_object;
        d->box_object = nullptr;
        data(inner)->box = nullptr;
        object_free(inner);
    }
    while (!d->boxes.empty())
        object_free(d->boxes.back());

    if (x->o_class->freefn != nullptr)
        x->o_class->freethunk(x->o_class->freefn, x, nullptr);
    cancel_scheduled(x);
    dsp_forget(x);

    {
        std::lock_guard<std::recursive_mutex> lock(table_mutex());
        for (t_object* other : objects().live)
            for (Outlet* o : other->o_host->outlets)
                o->connections.erase(std::remove_if(o->connections.begin(), o->connections.end(),
                                                    [x](const Connection& c) { return c.to == x; }),
                                     o->connections.end());
        for (Outlet* o : d->outlets)
            delete o;
        d->outlets.clear();
        if (d->patcher != nullptr && data(d->patcher) != nullptr)
        {
            auto& boxes = data(d->patcher)->boxes;
            boxes.erase(std::remove(boxes.begin(), boxes.end(), x), boxes.end());
            if (d->box != nullptr)
                boxes.erase(std::remove(boxes.begin(), boxes.end(), d->box), boxes.end());
        }
        forget_object(x);
    }
    if (d->box != nullptr)
    {
        t_object* box = d->box;
        data(box)->box_object = nullptr;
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
