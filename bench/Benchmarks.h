// The benchmark groups; each prints its table and adds its requirements to the
// summary.
#pragma once

#include <string>

#include "Harness.h"

namespace bench
{

void playerBench(Summary& summary);
// base as for realtimeBench: the demo's loading is counted there too.
void loadBench(Summary& summary, const std::string& base);
void objectsBench(Summary& summary);
// base: a build folder of an earlier commit whose hostrun plays the demo beside
// this one's; empty for none.
// Strings at level 0 and a drone at general level 0 beside sounding ones.
void silenceBench(Summary& summary);
void realtimeBench(Summary& summary, const std::string& base);
// The demo's peak memory, here and at base; first, while the program is small.
void memoryBench(Summary& summary, const std::string& base);

} // namespace bench
