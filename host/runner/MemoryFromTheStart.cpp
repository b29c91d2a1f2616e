// Memory that runs out ends hostrun politely from its very start: the handler is in
// place before the static initialisers of the code linked into the runner allocate
// (the sound readers' module state among them). Only hostrun links this file, so
// that the fuzz builds keep their own handling of an uncaught exception.
#include "OutOfMemory.h"

[[gnu::constructor(101)]] static void polite_from_the_start()
{
    end_politely_when_memory_runs_out();
}
