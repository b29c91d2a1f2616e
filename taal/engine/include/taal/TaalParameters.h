// The float parameters of the taal generator: a table of rows whose role names a
// setting of the generator or a part of one of its nine instruments.
#pragma once

#include <cstdint>

#include "toolkit/ParameterTable.h"

struct TaalRole
{
    enum Part : int8_t
    {
        Quality,
        MainSemitones,
        MainCents,
        MainTenths,
        Tempo,
        GeneralLevel,
        // A part of instrument `instrument`:
        InstrumentOn,
        InstrumentFader,
        InstrumentSemitones,
        InstrumentCents,
        InstrumentTenths,
        GlobalSemitones,
        GlobalCents,
        GlobalTenths,
        LayaFollow,
    };

    Part part;
    int8_t instrument; // 0 to 8 for an instrument's part
};

using TaalParameter = ParameterRow<TaalRole>;
using TaalParameters = ParameterTable<TaalRole>;

// The 55 rows, by index.
extern const TaalParameters kTaalParameters;
