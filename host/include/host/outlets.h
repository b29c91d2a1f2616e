// Outlets. Each new outlet lies to the left of those made before it; sending
// delivers at once, on the calling thread, to every connected inlet.
#pragma once

#include "host/api.h"
#include "host/atoms.h"

// A new outlet; type is null for messages or "signal".
HOST_API void* outlet_new(void* x, const char* type);
HOST_API void* listout(void* x);
HOST_API void* intout(void* x);
// Marks a signal outlet as carrying its object's status (a value in each vector's first
// sample) beside the sound of the others: a dac~ is no place for it, and the host says
// so when signal processing starts.
HOST_API void outlet_status(void* outlet);

HOST_API void outlet_bang(void* outlet);
HOST_API void outlet_int(void* outlet, long value);
HOST_API void outlet_float(void* outlet, double value);
HOST_API void outlet_list(void* outlet, t_symbol* selector, long argc, t_atom* argv);
HOST_API void outlet_anything(void* outlet, t_symbol* selector, long argc, t_atom* argv);
