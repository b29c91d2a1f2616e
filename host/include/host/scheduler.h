// The scheduler and the clock.
#pragma once

#include "host/api.h"
#include "host/atoms.h"
#include "host/objects.h"

namespace host_detail
{
using ScheduledThunk = void (*)(generic_fn fn, void* x, t_symbol* s, long argc, t_atom* argv);
HOST_API bool schedule(void* x, generic_fn fn, ScheduledThunk thunk, double delay, t_symbol* s,
                       long argc, t_atom* argv);
template <class O>
void scheduled_thunk(generic_fn fn, void* x, t_symbol* s, long argc, t_atom* argv)
{
    reinterpret_cast<void (*)(O*, t_symbol*, long, t_atom*)>(fn)(static_cast<O*>(x), s, argc, argv);
}
} // namespace host_detail

// Queues routine (x, s, argc, argv) to run on the scheduler after delay
// milliseconds; true when it was queued. Safe from the audio thread: it neither locks
// nor allocates. Up to 4096 calls may wait for the scheduler to look; a call beyond
// them is refused (false, and argv is the caller's again at once), and the scheduler
// reports how many were on the console. argv is kept as given, not copied.
// x is the object's record: freeing the object cancels the call, even one that
// another thread is about to run.
template <class O>
bool schedule_delay(O* x, void (*routine)(O*, t_symbol*, long, t_atom*), double delay, t_symbol* s,
                    long argc, t_atom* argv)
{
    return host_detail::schedule(x, reinterpret_cast<host_detail::generic_fn>(routine),
                                 &host_detail::scheduled_thunk<O>, delay, s, argc, argv);
}

// The host's time in milliseconds.
HOST_API long gettime();

// Whether the host plays live, against real time (Pd, but for its batch mode): work
// that takes longer than a vector (reading a sound file) is then done off the host's
// threads and taken up when it is done. An offline host (hostrun, Pd's batch mode, the
// default) waits for it where it is asked for, so that every render is exact.
HOST_API bool host_plays_live();
