// Patchers, boxes and attributes.
#pragma once

#include "host/api.h"
#include "host/atoms.h"
#include "host/objects.h"

// Makes a box in patcher from the formatted box text: the box, or null when patcher is
// not a patcher or the text is empty. A box whose object cannot be made is kept
// without one (jbox_get_object gives null), with a console error. "p" and "patcher"
// boxes hold a subpatcher; "inlet" and "outlet" objects in it are its box's inlets
// and outlets.
HOST_API t_object* newobject_sprintf(t_object* patcher, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Says that what a plug-in builds in patcher, its subpatchers included, is all made,
// which a build over several turns of the scheduler makes known only at its end: a
// host that shows the patcher arranges it then.
HOST_API void patcher_built(t_object* patcher);
// The object behind a box (a subpatcher box gives its patcher).
HOST_API t_object* jbox_get_object(t_object* box);
// "#P": the patcher that holds x; "#B": x's box. 0 when found.
HOST_API long object_obex_lookup(void* x, t_symbol* key, t_object** result);

HOST_API long object_attr_setlong(void* x, t_symbol* name, long value);
HOST_API long object_attr_setfloat(void* x, t_symbol* name, float value);
HOST_API long object_attr_setsym(void* x, t_symbol* name, t_symbol* value);
HOST_API long object_attr_setvalueof(void* x, t_symbol* name, long argc, t_atom* argv);
// A symbol attribute's value, or null.
HOST_API t_symbol* object_attr_getsym(void* x, t_symbol* name);
// Gives x (a box or an object) its value through its class's "setvalueof" (A_CANT);
// 0 when it has one.
HOST_API long object_setvalueof(void* x, long argc, t_atom* argv);
