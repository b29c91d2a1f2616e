// The output meter: about five times a second the loudest sample of each output in
// one vector goes to the patch as a "peaks" list of integer meter values. The lists
// and the silent-sent flag are module state, shared by all objects of a plug-in.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "toolkit/MeterValue.h"
#include "toolkit/PeakManager.h"

// The start of every metered object's record.
struct MeteredObject
{
    t_pxobject ob;       // its disabled flag silences the meter
    PeakManager* engine; // null: nothing is sent
    void* outlets[2];    // [1]: the outlet the lists go out on
};

// Both lists back to four -70 atoms, and the silent list counted as sent.
void peaks_init();
// Audio thread: the engine's peaks of this vector, then peaks_out on the scheduler.
void peaks_measure(MeteredObject* x, PeakManager* engine, float** outputs);
// Scheduler: the silent list once for a disabled object, else the engine's values.
void peaks_out(MeteredObject* x, t_symbol* s, long argc, t_atom* argv);
// Scheduler: the silent list.
void peaks_out_silent(MeteredObject* x, t_symbol* s, long argc, t_atom* argv);
// "clearpeaks": the silent list from the scheduler.
void peaks_clear(MeteredObject* x);

// Samples between two measurements: 0.2 x the sample rate, truncated.
int32_t peaks_interval(float sampleRate);
// Counts one vector of n samples; true, with the counter back at 0, when the
// counter then passes interval.
bool peaks_due(int32_t* sampleCounter, int32_t interval, long n);
