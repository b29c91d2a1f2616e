// Symbols: one interned record per text, compared by pointer, alive for the process.
#pragma once

#include "host/api.h"

struct t_symbol
{
    const char* s_name;
    void* s_thing; // the object bound to the name, or null
};

// The one symbol for text.
HOST_API t_symbol* gensym(const char* text);
