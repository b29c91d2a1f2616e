// The benchmarks, built by `make bench` and never part of the tests: each group
// prints its table, then the summary holds every requirement with what was measured.
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Harness.h"
#include "Instructions.h"

// bench_vindrasol [--base BUILD] [--only GROUP]: BUILD is the build folder of an
// earlier commit (bench/against-base makes one) whose demo speed and memory are
// measured beside; GROUP (memory, player, load, silence, objects or realtime) runs that group
// alone. The player, silence and realtime groups are counted by instructions first,
// each in a counting run of this program (Instructions.h).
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
    if (!bench::countingFolder().empty())
        bench::startCounting();
    const std::vector<std::string> baseArgs =
        base.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--base", base};

    bench::Summary summary;
    auto group = [&](const char* name, bool counted, auto run)
    {
        if (!only.empty() && only != name)
            return;
        if (counted && !bench::counting())
            bench::countGroup(baseArgs, name);
        run();
        std::fflush(stdout);
    };
    group("memory", false, [&] { bench::memoryBench(summary, base); });
    group("player", true, [&] { bench::playerBench(summary); });
    group("load", false, [&] { bench::loadBench(summary, base); });
    group("silence", true, [&] { bench::silenceBench(summary); });
    group("objects", false, [&] { bench::objectsBench(summary); });
    group("realtime", true, [&] { bench::realtimeBench(summary, base); });
    if (bench::counting())
        bench::finishCounting();
    else
        summary.print();
    return 0;
}
