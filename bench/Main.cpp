// The benchmarks, built by `make bench` and never part of the tests: each group
// prints its table, then the summary holds every requirement with what was measured.
#include <cstdio>

#include "Benchmarks.h"
#include "Harness.h"

int main()
{
    bench::Summary summary;
    bench::playerBench(summary);
    std::fflush(stdout);
    bench::loadBench(summary);
    std::fflush(stdout);
    bench::realtimeBench(summary);
    summary.print();
    return 0;
}
