// Signal objects: the signal header, signals, and the perform chain.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "host/api.h"
#include "host/objects.h"

typedef intptr_t t_int;
typedef t_int* (*t_perfroutine)(t_int* w);

// The header of a signal object's record.
struct t_pxobject
{
    t_object z_ob;
    long z_in;        // signal inlets
    short z_disabled; // set by the host's mute; perform routines return at once
    short z_misc;     // Z_NO_INPLACE and other marks
};

enum
{
    Z_NO_INPLACE = 1 // outlet vectors must not be inlet vectors (they never are here)
};

struct t_signal
{
    long s_n;     // vector length
    float* s_vec; // samples
    float s_sr;   // sample rate
};

// Marks the class being set up as a signal class.
HOST_API void z_add_signalmethod();
HOST_API void z_dsp_setup(t_pxobject* x, long signal_inlets);
// Takes x out of the signal chain.
HOST_API void z_dsp_free(t_pxobject* x);

HOST_API void dsp_addv(t_perfroutine f, long n, t_int* words);

// Adds f with its words to the chain; each vector f gets a pointer w with w[1] the
// first word and returns w + n + 1.
template <class... W> void dsp_add(t_perfroutine f, long n, W... words)
{
    auto word = [](auto v) -> t_int
    {
        if constexpr (std::is_pointer_v<decltype(v)>)
            return reinterpret_cast<t_int>(v);
        else
            return static_cast<t_int>(v);
    };
    t_int list[sizeof...(W) + 1] = {word(words)..., 0};
    dsp_addv(f, n == static_cast<long>(sizeof...(W)) ? n : -1, list);
}

// A signal class may have an A_CANT method "whysilent" (object, char* text, long size)
// by which it tells the host, when asked, in a few words why it plays nothing
// ("bypassed", "no taal"); it leaves text as it is, empty, when it would sound. This
// adds one reason to such a text, after ", " when it holds one already.
inline void add_silence_reason(char* text, long size, const char* reason)
{
    const std::size_t used = std::strlen(text);
    if (size > 0 && used + 1 < static_cast<std::size_t>(size))
        std::snprintf(text + used, static_cast<std::size_t>(size) - used, "%s%s",
                      used > 0 ? ", " : "", reason);
}
