// The benchmark groups; each prints its table and adds its requirements to the
// summary.
#pragma once

#include "Harness.h"

namespace bench
{

void playerBench(Summary& summary);
void loadBench(Summary& summary);
void realtimeBench(Summary& summary);

} // namespace bench
