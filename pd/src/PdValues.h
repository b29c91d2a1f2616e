// The host's values as Pd's atoms: a long and a float both become Pd's float.
#pragma once

#include <cstddef>
#include <vector>

#include "HostBridge.h"

#include <m_pd.h>

inline std::vector<t_atom> pd_atoms(int argc, const bridge::Value* argv)
{
    std::vector<t_atom> atoms(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
    {
        const bridge::Value& v = argv[i];
        if (v.kind == bridge::Value::Symbol)
            SETSYMBOL(&atoms[static_cast<std::size_t>(i)], gensym(v.s));
        else
            SETFLOAT(&atoms[static_cast<std::size_t>(i)],
                     static_cast<t_float>(v.kind == bridge::Value::Long ? v.l : v.f));
    }
    return atoms;
}
