// The benchmarks, built by `make bench` and never part of the tests: each group
// prints its table, then the summary holds every requirement with what was measured.
#include <cstdio>
#include <string>

#include "Benchmarks.h"
#include "Harness.h"

// bench_vindrasol [--base BUILD]: BUILD is the build folder of an earlier commit
// (bench/against-base makes one) whose demo speed and memory are measured beside.
int main(int argc, char** argv)
{
    std::string base;
    for (int k = 1; k + 1 < argc; ++k)
        if (std::string(argv[k]) == "--base")
            base = argv[k + 1];
    bench::Summary summary;
    bench::memoryBench(summary, base);
    std::fflush(stdout);
    bench::playerBench(summary);
    std::fflush(stdout);
    bench::loadBench(summary);
    std::fflush(stdout);
    bench::realtimeBench(summary, base);
    summary.print();
    return 0;
}
