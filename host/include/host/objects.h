// Classes, objects and their messages.
//
// Handlers are registered with their own function types; the host converts each
// message's atoms to the registered argument types and calls the handler through
// that exact type. The argument convention:
//   A_LONG, A_DEFLONG    long
//   A_FLOAT, A_DEFFLOAT  double
//   A_SYM, A_DEFSYM      t_symbol*
//   A_GIMME              (t_symbol* selector, long argc, t_atom* argv)
//   A_CANT               whatever the host passes: "dsp" gets (t_signal**, short*),
//                        "setvalueof" (long argc, t_atom* argv)
// The object comes first, as a pointer to the plug-in's own record.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "host/api.h"
#include "host/atoms.h"

struct t_class;
struct t_host_data;

// The header every object record begins with.
struct t_object
{
    t_class* o_class;
    t_symbol* ob_sym; // the class name
    t_host_data* o_host;
};

namespace host_detail
{

using generic_fn = void (*)();

// One argument converted to its registered type.
struct Arg
{
    long l;
    double f;
    t_symbol* s;
    void* p;
};

// Calls fn with the object and the converted arguments, one per parameter.
using Thunk = void (*)(generic_fn fn, void* x, const Arg* args);
using NewThunk = void* (*)(generic_fn fn, const Arg* args);

template <class T, class = void> struct kind_of;
template <> struct kind_of<long>
{
    static constexpr char value = 'l';
};
template <> struct kind_of<double>
{
    static constexpr char value = 'f';
};
template <> struct kind_of<t_symbol*>
{
    static constexpr char value = 's';
};
template <class T> struct kind_of<T*, std::enable_if_t<!std::is_same_v<T, t_symbol>>>
{
    static constexpr char value = 'p';
};

template <class T> T arg(const Arg& a)
{
    if constexpr (std::is_same_v<T, long>)
        return a.l;
    else if constexpr (std::is_same_v<T, double>)
        return a.f;
    else if constexpr (std::is_same_v<T, t_symbol*>)
        return a.s;
    else
        return static_cast<T>(a.p);
}

template <class O, class... A, std::size_t... I>
void call(void (*f)(O*, A...), void* x, const Arg* args, std::index_sequence<I...>)
{
    (void)args;
    f(static_cast<O*>(x), arg<A>(args[I])...);
}

template <class O, class... A> void thunk(generic_fn fn, void* x, const Arg* args)
{
    auto f = reinterpret_cast<void (*)(O*, A...)>(fn);
    call(f, x, args, std::index_sequence_for<A...>{});
}

template <class R, class... A, std::size_t... I>
void* call_new(R* (*f)(A...), const Arg* args, std::index_sequence<I...>)
{
    (void)args;
    return f(arg<A>(args[I])...);
}

template <class R, class... A> void* new_thunk(generic_fn fn, const Arg* args)
{
    auto f = reinterpret_cast<R* (*)(A...)>(fn);
    return call_new(f, args, std::index_sequence_for<A...>{});
}

template <class... A> struct Kinds
{
    static constexpr char text[sizeof...(A) + 1] = {kind_of<A>::value..., '\0'};
};

template <class... C> struct Codes
{
    short list[sizeof...(C) + 1];
    explicit Codes(C... c) : list{static_cast<short>(c)..., A_NOTHING} {}
};

HOST_API void add_method(t_class* c, const char* name, generic_fn fn, Thunk thunk,
                         const char* kinds, const short* codes);
HOST_API t_class* make_class(const char* name, generic_fn newfn, NewThunk newthunk,
                             const char* newkinds, generic_fn freefn, Thunk freethunk, long size,
                             const short* codes);
HOST_API t_class* current_class();
HOST_API void set_current_class(t_class* c);

template <class O> void free_thunk(generic_fn fn, void* x, const Arg*)
{
    reinterpret_cast<void (*)(O*)>(fn)(static_cast<O*>(x));
}

} // namespace host_detail

// class_new: a class named name (registered for lookup by class_register).
template <class R, class... A, class O, class... C>
t_class* class_new(const char* name, R* (*newfn)(A...), void (*freefn)(O*), long size, void*,
                   C... codes)
{
    using namespace host_detail;
    Codes<C...> c(codes...);
    return make_class(name, reinterpret_cast<generic_fn>(newfn), &new_thunk<R, A...>,
                      Kinds<A...>::text, reinterpret_cast<generic_fn>(freefn), &free_thunk<O>, size,
                      c.list);
}

template <class R, class... A, class... C>
t_class* class_new(const char* name, R* (*newfn)(A...), std::nullptr_t, long size, void*,
                   C... codes)
{
    using namespace host_detail;
    Codes<C...> c(codes...);
    return make_class(name, reinterpret_cast<generic_fn>(newfn), &new_thunk<R, A...>,
                      Kinds<A...>::text, nullptr, nullptr, size, c.list);
}

// setup: the class of the module being loaded, named after it; later addmess calls
// add to it.
template <class R, class... A, class F, class... C>
void setup(t_class** c, R* (*newfn)(A...), F freefn, long size, void* menu, C... codes)
{
    *c = class_new(nullptr, newfn, freefn, size, menu, codes...);
    host_detail::set_current_class(*c);
}

template <class O, class... A, class... C>
void class_addmethod(t_class* c, void (*fn)(O*, A...), const char* name, C... codes)
{
    using namespace host_detail;
    Codes<C...> list(codes...);
    add_method(c, name, reinterpret_cast<generic_fn>(fn), &thunk<O, A...>, Kinds<A...>::text,
               list.list);
}

template <class O, class... A, class... C>
void addmess(void (*fn)(O*, A...), const char* name, C... codes)
{
    class_addmethod(host_detail::current_class(), fn, name, codes...);
}

template <class O> void addint(void (*fn)(O*, long))
{
    addmess(fn, "int", A_LONG, A_NOTHING);
}

template <class O> void addfloat(void (*fn)(O*, double))
{
    addmess(fn, "float", A_FLOAT, A_NOTHING);
}

template <class O> void addbang(void (*fn)(O*))
{
    addmess(fn, "bang", A_NOTHING);
}

// Registers c under its name in name_space ("box" for boxes of patchers); 0 on success.
HOST_API long class_register(t_symbol* name_space, t_class* c);

// The zero-filled record of an instance of c, its header filled in.
HOST_API void* newobject(t_class* c);
HOST_API void* object_alloc(t_class* c);
// Calls the class's free routine, cancels the object's scheduled calls, releases it.
HOST_API void object_free(void* x);

// Sends the message s with its atoms to x, as a patch would; 0 when x has it.
HOST_API long object_method_typed(void* x, t_symbol* s, long argc, t_atom* argv, t_atom* rv);
HOST_API t_symbol* object_classname(void* x);
