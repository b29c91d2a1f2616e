// The generators as a fraction of real time: vd~ and vds~ through the host layer,
// each with its strings sounding, and the drone ensemble and the demo patch played
// by hostrun from start to end, with and without a file to write.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Harness.h"
#include "host/runtime.h"

extern char** environ;

namespace bench
{
namespace
{

const long kVector = 64;
const double kRate = 44100.0;
const double kDemoSeconds = 30.0;

void send(t_object* x, const std::string& text)
{
    std::vector<std::string> words = host::split_words(text);
    const std::string selector = words.front();
    words.erase(words.begin());
    host::send(x, selector, host::words_atoms(words));
}

// Vectors of the host with only x enabled; the time is per second of sound.
Case hostCase(const std::string& name, t_object* x, const std::vector<t_object*>& all)
{
    Case c;
    c.name = name;
    c.run = [=](long count)
    {
        for (t_object* y : all)
            host::set_disabled(y, y != x);
        const double start = now();
        for (long k = 0; k < count; ++k)
            host::dsp_tick();
        return Timed{now() - start, double(count) * kVector / kRate};
    };
    return c;
}

// One play of a patch by hostrun; the time is per second of sound.
Case patchCase(const std::string& name, const std::string& patch, bool toFile,
               const std::string& output)
{
    Case c;
    c.name = name + (toFile ? ", to a file" : ", no file");
    c.run = [=](long count)
    {
        std::vector<std::string> args = {VINDRASOL_HOSTRUN, patch, "-t", "30"};
        if (toFile)
            args.insert(args.end(), {"-o", output});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        double seconds = 0.0;
        for (long k = 0; k < count; ++k)
        {
            pid_t pid;
            const double start = now();
            int status = 0;
            if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
                waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            {
                std::fprintf(stderr, "bench: hostrun failed\n");
                posix_spawn_file_actions_destroy(&quiet);
                return Timed{0.0, 0.0};
            }
            seconds += now() - start;
        }
        posix_spawn_file_actions_destroy(&quiet);
        return Timed{seconds, double(count) * kDemoSeconds};
    };
    return c;
}

} // namespace

void realtimeBench(Summary& summary)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* vd = host::new_object("vd~");
    t_object* vds = host::new_object("vds~");
    if (!vd || !vds)
    {
        std::fprintf(stderr, "bench: vd~ or vds~ did not load\n");
        return;
    }
    for (int j = 0; j < 4; ++j)
        host::probe_outlet(vd, j);
    for (int j = 0; j < 3; ++j)
        host::probe_outlet(vds, j);
    for (int k = 0; k < 5; ++k)
    {
        send(vd, "sffs " + std::to_string(k) + (k == 4 ? " ::tampura_low" : " ::tampura_middle"));
        send(vd, "nlfs " + std::to_string(k) + " 400");
        send(vd, "oofs " + std::to_string(k) + " 1");
        send(vds, "sffs " + std::to_string(k) + (k == 4 ? " ::shruti_low" : " ::shruti_middle"));
        send(vds, "oofs " + std::to_string(k) + " 1");
    }
    // No string plays at a ratio of exactly 1.
    send(vd, "ncfg 13");
    send(vds, "ncfg 13");
    std::printf(
        "\ngenerators, five strings sounding, vectors of %ld: seconds of sound per second\n",
        kVector);
    for (int quality = 0; quality <= 2; ++quality)
    {
        send(vd, "q " + std::to_string(quality));
        send(vds, "q " + std::to_string(quality));
        host::dsp_start(kRate, kVector);
        // Two seconds: every string has been plucked and keeps sounding.
        for (int i = 0; i < 2 * 44100 / kVector; ++i)
            host::dsp_tick();
        std::vector<Case> cases = {hostCase("vd~", vd, {vd, vds}),
                                   hostCase("vds~", vds, {vd, vds})};
        interleave({&cases[0], &cases[1]}, 11, 0.01);
        host::dsp_stop();
        for (const Case& c : cases)
        {
            std::printf("%-5s q%d %10.0f x real time\n", c.name.c_str(), quality, 1.0 / c.median());
            summary.note(c.name + " q" + std::to_string(quality) + ", times real time",
                         1.0 / c.median(), "x");
        }
    }
    host::free_object(vd);
    host::free_object(vds);

    char folder[] = "/tmp/vindrasol-bench-XXXXXX";
    if (!mkdtemp(folder))
        return;
    const std::string output = std::string(folder) + "/demo.wav";
    // The drone ensemble alone, and the whole demo with its tabla, metronome, mixer
    // and panner.
    std::vector<Case> demo = {patchCase("drones", VINDRASOL_ENSEMBLE_PATCH, false, output),
                              patchCase("drones", VINDRASOL_ENSEMBLE_PATCH, true, output),
                              patchCase("demo", VINDRASOL_DEMO_PATCH, false, output),
                              patchCase("demo", VINDRASOL_DEMO_PATCH, true, output)};
    interleave({&demo[0], &demo[1], &demo[2], &demo[3]}, 7, 0.0);
    unlink(output.c_str());
    rmdir(folder);
    std::printf("\npatches, %.0f s played by hostrun from start to end\n", kDemoSeconds);
    for (const Case& c : demo)
        std::printf("%-20s %8.1f ms %8.0f x real time\n", c.name.c_str(),
                    c.median() * kDemoSeconds * 1e3, 1.0 / c.median());
    summary.note("the drone ensemble without an output file, times real time",
                 1.0 / demo[0].median(), "x");
    summary.note("the drone ensemble with an output file, times real time", 1.0 / demo[1].median(),
                 "x");
    summary.atLeast("the demo without an output file, times real time", 1.0 / demo[2].median(), 450,
                    "x");
    summary.atLeast("the demo with an output file, times real time", 1.0 / demo[3].median(), 350,
                    "x");
}

} // namespace bench
