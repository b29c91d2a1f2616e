#include "Instructions.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifdef BENCH_CALLGRIND
#include <valgrind/callgrind.h>
#endif

namespace bench
{
namespace
{

std::string& dumpPrefix()
{
    static std::string prefix;
    return prefix;
}

} // namespace

bool underValgrind()
{
#ifdef BENCH_CALLGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

bool valgrindRuns()
{
#ifdef BENCH_CALLGRIND
    return std::system("valgrind --version >/dev/null 2>&1") == 0;
#else
    return false;
#endif
}

void setDumpPrefix(const std::string& prefix)
{
    dumpPrefix() = prefix;
}

double instructionsOf(const std::function<void()>& work)
{
    takeInstructions(); // what was collected before is not work's
    collectInstructionsOf(work);
    return takeInstructions();
}

void collectInstructionsOf(const std::function<void()>& work)
{
#ifdef BENCH_CALLGRIND
    if (underValgrind() && !dumpPrefix().empty())
    {
        CALLGRIND_TOGGLE_COLLECT;
        work();
        CALLGRIND_TOGGLE_COLLECT;
        return;
    }
#endif
    work();
}

double takeInstructions()
{
#ifdef BENCH_CALLGRIND
    if (underValgrind() && !dumpPrefix().empty())
    {
        // A dump zeroes the counts it writes; dumps are numbered from 1.
        static int dumps = 0;
        CALLGRIND_DUMP_STATS;
        return instructionsIn(dumpPrefix() + "." + std::to_string(++dumps));
    }
#endif
    return std::nan("");
}

std::vector<std::string> underCallgrind(const std::vector<std::string>& args,
                                        const std::string& outFile)
{
    std::vector<std::string> all = {"valgrind", "--tool=callgrind", "--log-file=/dev/null",
                                    "--callgrind-out-file=" + outFile};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

double instructionsIn(const std::string& outFile)
{
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + 7, nullptr);
    return std::nan("");
}

} // namespace bench
