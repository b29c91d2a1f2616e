// Memory that runs out anywhere in hostrun, from its start on, ends it with one line
// and status 1, never an abort.
#pragma once

// "hostrun: not enough memory to go on".
void report_out_of_memory();

// From here on, a std::bad_alloc that no one catches, on any thread, reports and ends
// the process with status 1; every other uncaught exception still aborts.
void end_politely_when_memory_runs_out();
