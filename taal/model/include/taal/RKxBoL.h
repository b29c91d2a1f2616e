// A bol: a named stroke of a fixed number of tap slots, each with its gain.
#pragma once

#include "taal/Instrument.h"
#include "toolkit/NamedObj.h"

class Tap;

// Slot k of a bol sounds on voice k of the player, which has this many voices:
// slots from the tenth on never hold a tap.
constexpr int kMaxBolTaps = 9;
// More slots than this cannot be meant and are not allocated: the bol is skipped.
constexpr int kMaxBolSlots = 1024;

class RKxBoL : public NamedObj
{
public:
    // tapCount (0 to kMaxBolSlots) silent slots at gain 1.0.
    RKxBoL(const char* name, int tapCount);
    ~RKxBoL() override;

    Tap** taps;   // not owned; null makes the slot silent
    float* gains; // per slot
    int tapCount;
    Instrument instrument;
};
