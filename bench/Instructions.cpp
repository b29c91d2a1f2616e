#include "Instructions.h"

#include <unistd.h>

#include <climits>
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

const char* const kFolderVariable = "VINDRASOL_COUNT_INTO";

bool collecting()
{
    return underValgrind() && !countingFolder().empty();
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

std::string countingFolder()
{
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr ? folder : "";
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
    if (collecting())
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
    if (collecting())
    {
        // A dump zeroes the counts it writes; dumps are numbered from 1.
        static int dumps = 0;
        CALLGRIND_DUMP_STATS;
        return instructionsIn(countingFolder() + "/cg.out." + std::to_string(++dumps));
    }
#endif
    return std::nan("");
}

bool runCounting(const std::string& program, const std::vector<std::string>& args,
                 const std::function<void(const std::string& folder)>& read)
{
#ifdef BENCH_CALLGRIND
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        return false;
    char folder[] = "/tmp/vindrasol-count-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string dir = folder;
    std::string command = std::string(kFolderVariable) + "='" + dir +
                          "' valgrind --tool=callgrind --collect-atstart=no "
                          "--log-file=/dev/null --callgrind-out-file='" +
                          dir + "/cg.out' '" + program + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    const bool ran = std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    if (ran)
        read(dir);
    std::system(("rm -rf '" + dir + "'").c_str());
    return ran;
#else
    (void)program, (void)args, (void)read;
    return false;
#endif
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

std::string thisProgram()
{
    char self[PATH_MAX] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
}

} // namespace bench
