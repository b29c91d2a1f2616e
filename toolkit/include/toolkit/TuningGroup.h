// A pitch offset in semitones, cents and thousandths of a semitone ("tenths"),
// with the listeners to tell, in the order they were appended, when it changes.
#pragma once

#include <cstdint>

#include "toolkit/PtrList.h"
#include "toolkit/TuningListener.h"

using TuningListenerList = PtrList<TuningListener>;
using TuningListenerNode = PtrListNode<TuningListener>;

// Calls tuningChanged on the element of first and of every node after it.
void notifyTuningListeners(TuningListenerNode* first, float ratio);

struct TuningGroup
{
    // Each setter does nothing when the value is the current one; otherwise it
    // stores it and tells every listener the new ratio once.
    void setSemitones(int16_t value);
    void setCents(float value);
    void setTenths(int16_t value);

    // 2^((semitones + cents / 100 + tenths / 1000) / 12), computed in double and
    // rounded to float; not stored.
    float ratio() const;

    int16_t semitones = 0;
    float cents = 0.0f;
    int16_t tenths = 0;
    TuningListenerList listeners;

private:
    void changed();
};
