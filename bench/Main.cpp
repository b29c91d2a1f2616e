// The benchmarks, built by `make bench` and never part of the tests: each group
// prints its table, then the summary holds every requirement with what was measured.
#include <cstdio>
#include <string>

#include "Benchmarks.h"
#include "Harness.h"

// bench_vindrasol [--base BUILD] [--only GROUP]: BUILD is the build folder of an
// earlier commit (bench/against-base makes one) whose demo speed and memory are
// measured beside; GROUP (memory, player, load or realtime) runs that group alone.
int main(int argc, char** argv)
{
    std::string base, only;
    for (int k = 1; k + 1 < argc; ++k)
    {
        if (std::string(argv[k]) == "--base")
            base = argv[k + 1];
        else if (std::string(argv[k]) == "--only")
            only = argv[k + 1];
    }
    auto runs = [&](const char* group) { return only.empty() || only == group; };
    bench::Summary summary;
    if (runs("memory"))
        bench::memoryBench(summary, base);
    std::fflush(stdout);
    if (runs("player"))
        bench::playerBench(summary);
    std::fflush(stdout);
    if (runs("load"))
        bench::loadBench(summary, base);
    std::fflush(stdout);
    if (runs("realtime"))
        bench::realtimeBench(summary, base);
    summary.print();
    return 0;
}
