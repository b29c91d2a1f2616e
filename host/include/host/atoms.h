// Atoms: the values that messages carry.
#pragma once

#include "host/api.h"
#include "host/symbols.h"

// Atom types, and the argument type codes with which messages are registered.
enum e_argtype : short
{
    A_NOTHING = 0, // ends a list of type codes
    A_LONG,
    A_FLOAT,
    A_SYM,
    A_OBJ,
    A_DEFLONG,  // a long that may be left out: 0
    A_DEFFLOAT, // a float that may be left out: 0.0
    A_DEFSYM,   // a symbol that may be left out: the empty symbol
    A_GIMME,    // the whole list: (object, selector, count, atoms)
    A_CANT,     // called only by the host itself, such as "dsp"
};

struct t_atom
{
    short a_type;
    union
    {
        long w_long;
        float w_float;
        t_symbol* w_sym;
        void* w_obj;
    } a_w;
};

HOST_API void atom_setlong(t_atom* a, long value);
HOST_API void atom_setfloat(t_atom* a, double value);
HOST_API void atom_setsym(t_atom* a, t_symbol* value);
HOST_API void atom_setobj(t_atom* a, void* value);
// The value of a long or float atom (a float truncates); 0 otherwise.
HOST_API long atom_getlong(const t_atom* a);
// The value of a long or float atom; 0 otherwise.
HOST_API float atom_getfloat(const t_atom* a);
// The symbol of a symbol atom; the empty symbol otherwise.
HOST_API t_symbol* atom_getsym(const t_atom* a);
// The object of an object atom; null otherwise.
HOST_API void* atom_getobj(const t_atom* a);
