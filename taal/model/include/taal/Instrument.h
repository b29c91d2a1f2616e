// The instrument text of each slot of a bol, copied from the slot's tap.
#pragma once

#include "toolkit/NamedObj.h"

class Instrument : public NamedObj
{
public:
    // count slots, each without a text; the name is "".
    explicit Instrument(int count);
    ~Instrument() override;

    char** names; // owned copies; null where the slot has no tap
    int count;
};
