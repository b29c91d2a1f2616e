// Making and freeing a patch's worth of objects: each of 200,000 costs what each of
// 25,000 does, as a patch opened or closed in Pd does.
#include <cstdio>
#include <vector>

#include "Benchmarks.h"
#include "Harness.h"
#include "host/host.h"
#include "host/runtime.h"

namespace bench
{
namespace
{

struct PerObject
{
    std::vector<double> make, free; // us an object, one a repetition
};

// Makes n boxes in the root patcher, then frees them last first, as a patch closes.
void makeAndFree(long n, PerObject& p)
{
    std::vector<t_object*> made;
    made.reserve(static_cast<std::size_t>(n));
    double start = now();
    for (long k = 0; k < n; ++k)
        made.push_back(host::new_object("toggle"));
    p.make.push_back((now() - start) / static_cast<double>(n) * 1e6);
    start = now();
    while (!made.empty())
    {
        host::free_object(made.back());
        made.pop_back();
    }
    p.free.push_back((now() - start) / static_cast<double>(n) * 1e6);
}

} // namespace

void objectsBench(Summary& summary)
{
    const long counts[] = {25000, 200000};
    PerObject per[2];
    for (int repetition = 0; repetition < 5; ++repetition)
        for (int c = 0; c < 2; ++c)
            makeAndFree(counts[c], per[c]);
    std::printf("\nmaking and freeing N objects, us an object, median\n");
    std::printf("%-10s %10s %10s\n", "N", "make", "free");
    for (int c = 0; c < 2; ++c)
        std::printf("%-10ld %10.2f %10.2f\n", counts[c], median(per[c].make), median(per[c].free));
    summary.atMost("an object of 200,000 made, against one of 25,000",
                   median(per[1].make) / median(per[0].make), 1.5, "x");
    summary.atMost("an object of 200,000 freed, against one of 25,000",
                   median(per[1].free) / median(per[0].free), 1.5, "x");
}

} // namespace bench
