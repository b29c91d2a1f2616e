// The parameters of a drone generator: a table of rows whose role names a setting of
// the generator or a part of one of its five strings.
#pragma once

#include <cstdint>

#include "toolkit/ParameterTable.h"

struct DroneRole
{
    enum Part : int8_t
    {
        Quality,
        GeneralLevel,
        MainSemitones,
        MainCents,
        MainTenths,
        GlobalSemitones,
        GlobalCents,
        GlobalTenths,
        // A part of string `string`:
        StringOn,
        StringLevel,
        StringSemitones,
        StringCents,
        StringTenths,
        // The pluck cycle, which only the tampura has:
        Gap, // of string `string`
        Speed,
        Fuzz,
    };

    Part part;
    int8_t string; // 0 to 4 for a string's part
};

using DroneParameter = ParameterRow<DroneRole>;
using DroneParameters = ParameterTable<DroneRole>;
