// The generators as a fraction of real time: vd~ and vds~ through the host layer,
// each with its strings sounding, what a string at level 0 costs beside a sounding
// one, and the drone ensemble and the demo patch played by hostrun from start to
// end, with and without a file to write, its loading alone, and beside the demo
// played by the hostrun of a base build when one is given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Harness.h"
#include "Instructions.h"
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
    c.countedCount = static_cast<long>(kRate) / kVector; // a second of sound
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

// Plays of a patch by a hostrun for seconds (0: it is only built, its sounds
// loaded); the time is per play. peakKiB holds the largest resident size a play
// reached.
Case patchCase(const std::string& name, const std::string& hostrun, const std::string& patch,
               int seconds, bool toFile, const std::string& output,
               std::shared_ptr<std::vector<double>> peakKiB)
{
    Case c;
    c.name = name;
    c.run = [=](long count)
    {
        std::vector<std::string> args = {hostrun,  patch, "-t", std::to_string(seconds),
                                         "--seed", "1"};
        if (toFile)
            args.insert(args.end(), {"-o", output});
        // Counting, each play runs under callgrind, which leaves its count in a file.
        const std::string countFile = output + ".instructions";
        if (counting())
            args = underCallgrind(args, countFile);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        double instructions = counting() ? 0.0 : std::nan("");
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        double elapsed = 0.0;
        for (long k = 0; k < count; ++k)
        {
            pid_t pid;
            const double start = now();
            int status = 0;
            struct rusage usage = {};
            if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
                wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
            {
                std::fprintf(stderr, "bench: %s failed\n", hostrun.c_str());
                posix_spawn_file_actions_destroy(&quiet);
                return Timed{0.0, 0.0};
            }
            elapsed += now() - start;
            peakKiB->push_back(static_cast<double>(usage.ru_maxrss));
            if (counting())
            {
                instructions += instructionsIn(countFile);
                unlink(countFile.c_str());
            }
        }
        posix_spawn_file_actions_destroy(&quiet);
        return Timed{elapsed, double(count), instructions};
    };
    return c;
}

// a / b repetition by repetition.
std::vector<double> ratios(const Case& a, const Case& b)
{
    std::vector<double> r;
    for (size_t k = 0; k < a.perUnit.size() && k < b.perUnit.size(); ++k)
        r.push_back(a.perUnit[k] / b.perUnit[k]);
    return r;
}

// What a string at level 0 costs beside a sounding one, and a drone of four strings
// at level 0, or at general level 0, beside four sounding ones; each beyond the
// host with no drone enabled.
} // namespace

void silenceBench(Summary& summary)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    struct Drone
    {
        const char* name;
        int on;          // strings 0 .. on - 1
        int sounding;    // of them, strings 0 .. sounding - 1 at their level
        bool generalOff; // ffa 0
    };
    const Drone kinds[] = {{"one", 1, 1, false},
                           {"one, four at 0", 5, 1, false},
                           {"five", 5, 5, false},
                           {"four sounding", 4, 4, false},
                           {"four at level 0", 4, 0, false},
                           {"four, ffa 0", 4, 4, true}};
    std::vector<t_object*> drones;
    for (const Drone& kind : kinds)
    {
        t_object* vd = host::new_object("vd~");
        if (!vd)
            return;
        for (int j = 0; j < 4; ++j)
            host::probe_outlet(vd, j);
        for (int k = 0; k < 5; ++k)
        {
            send(vd,
                 "sffs " + std::to_string(k) + (k == 4 ? " ::tampura_low" : " ::tampura_middle"));
            send(vd, "nlfs " + std::to_string(k) + " 400");
            send(vd, "oofs " + std::to_string(k) + (k < kind.on ? " 1" : " 0"));
            if (k >= kind.sounding)
                send(vd, "ffs " + std::to_string(k) + " 0");
        }
        if (kind.generalOff)
            send(vd, "ffa 0");
        send(vd, "opt 2");
        send(vd, "ncfg 13");
        send(vd, "q 2");
        drones.push_back(vd);
    }
    host::dsp_start(kRate, kVector);
    for (int i = 0; i < 2 * 44100 / kVector; ++i)
        host::dsp_tick();
    std::vector<Case> cases = {hostCase("no drone", nullptr, drones)};
    for (size_t k = 0; k < drones.size(); ++k)
        cases.push_back(hostCase(kinds[k].name, drones[k], drones));
    std::vector<Case*> group;
    for (Case& c : cases)
        group.push_back(&c);
    interleave(group, 11, 0.01);
    host::dsp_stop();
    // a's cost beyond b's as a share of c's beyond b's, repetition by repetition, and
    // by instruction count.
    auto share = [&](const std::string& what, int a, int b, int c)
    {
        std::vector<double> timed, counted;
        for (size_t k = 0; k < cases[0].perUnit.size(); ++k)
        {
            const double base = cases[b].perUnit[k];
            timed.push_back((cases[a].perUnit[k] - base) / (cases[c].perUnit[k] - base));
        }
        const double base = cases[b].instructions;
        const double byCount = (cases[a].instructions - base) / (cases[c].instructions - base);
        if (!std::isnan(byCount))
            counted.push_back(byCount);
        summary.atMost(what, timed, counted, 0.1, "x");
    };
    std::printf("\nvd~ q2, stereo: strings sounding or at level 0, per second of sound\n");
    std::printf("%-16s %8s %14s\n", "", "ms", "instructions");
    for (const Case& c : cases)
        std::printf("%-16s %8.3f %14.0f\n", c.name.c_str(), c.median() * 1e3, c.instructions);
    share("a string at level 0, its cost over a sounding one's", 2, 1, 3);
    share("four strings at level 0, share of four sounding", 5, 0, 4);
    share("a drone at ffa 0, share of four sounding strings", 6, 0, 4);
    for (t_object* vd : drones)
        host::free_object(vd);
}

void memoryBench(Summary& summary, const std::string& base)
{
    // A child's peak resident size counts its parent's at the spawn (the child runs in
    // the parent's memory until it executes hostrun): measured first, while this
    // program is small.
    char folder[] = "/tmp/vindrasol-bench-XXXXXX";
    if (!mkdtemp(folder))
        return;
    const std::string output = std::string(folder) + "/demo.wav";
    const std::string baseHostrun = base.empty() ? "" : base + "/host/runner/hostrun";
    const bool withBase = !base.empty() && access(baseHostrun.c_str(), X_OK) == 0;
    auto peak = std::make_shared<std::vector<double>>();
    auto basePeak = std::make_shared<std::vector<double>>();
    const int s = static_cast<int>(kDemoSeconds);
    Case demo = patchCase("demo", VINDRASOL_HOSTRUN, VINDRASOL_DEMO_PATCH, s, true, output, peak);
    Case atBase = patchCase("base", baseHostrun, VINDRASOL_DEMO_PATCH, s, true, output, basePeak);
    for (int k = 0; k < 3; ++k)
    {
        demo.run(1);
        if (withBase)
            atBase.run(1);
    }
    unlink(output.c_str());
    rmdir(folder);
    struct rusage self = {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("\nthe demo to a file, peak resident size: %.1f MiB", median(*peak) / 1024.0);
    if (withBase)
        std::printf(", at the base %.1f MiB", median(*basePeak) / 1024.0);
    std::printf(" (this program %.1f MiB)\n", self.ru_maxrss / 1024.0);
    summary.atMost("the demo's peak memory, to a file", median(*peak) / 1024.0, 45, "MiB");
    if (withBase)
        summary.note("the demo's peak memory at the base, to a file", median(*basePeak) / 1024.0,
                     "MiB");
}

void realtimeBench(Summary& summary, const std::string& base)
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
    const int s = static_cast<int>(kDemoSeconds);

    auto unused = std::make_shared<std::vector<double>>();
    // The drone ensemble alone, and the whole demo with its tabla, metronome, mixer
    // and panner: built only, played, and played to a file.
    std::vector<Case> demo = {patchCase("drones, no file", VINDRASOL_HOSTRUN,
                                        VINDRASOL_ENSEMBLE_PATCH, s, false, output, unused),
                              patchCase("drones, to a file", VINDRASOL_HOSTRUN,
                                        VINDRASOL_ENSEMBLE_PATCH, s, true, output, unused),
                              patchCase("demo, loading only", VINDRASOL_HOSTRUN,
                                        VINDRASOL_DEMO_PATCH, 0, false, output, unused),
                              patchCase("demo, no file", VINDRASOL_HOSTRUN, VINDRASOL_DEMO_PATCH, s,
                                        false, output, unused),
                              patchCase("demo, to a file", VINDRASOL_HOSTRUN, VINDRASOL_DEMO_PATCH,
                                        s, true, output, unused)};
    const std::string baseHostrun = base.empty() ? "" : base + "/host/runner/hostrun";
    const bool withBase = !base.empty() && access(baseHostrun.c_str(), X_OK) == 0;
    if (!base.empty() && !withBase)
        std::fprintf(stderr, "bench: no hostrun in the base build %s\n", base.c_str());
    if (withBase)
        demo.push_back(patchCase("demo at the base, to a file", baseHostrun, VINDRASOL_DEMO_PATCH,
                                 s, true, output, unused));
    std::vector<Case*> group;
    for (Case& c : demo)
        group.push_back(&c);
    interleave(group, 7, 0.0);
    unlink(output.c_str());
    rmdir(folder);
    std::printf("\npatches, %.0f s played by hostrun from start to end\n", kDemoSeconds);
    for (const Case& c : demo)
        std::printf("%-28s %8.1f ms %8.0f x real time %10.1f M instructions\n", c.name.c_str(),
                    c.median() * 1e3, kDemoSeconds / c.median(), c.instructions * 1e-6);
    const double load = demo[2].median(), play = demo[3].median(), write = demo[4].median();
    std::printf("the demo: loading %.1f ms, rendering %.1f ms, writing %.1f ms\n", load * 1e3,
                (play - load) * 1e3, (write - play) * 1e3);
    summary.note("the drone ensemble without an output file, times real time",
                 kDemoSeconds / demo[0].median(), "x");
    summary.note("the drone ensemble with an output file, times real time",
                 kDemoSeconds / demo[1].median(), "x");
    summary.atLeast("the demo without an output file, times real time", kDemoSeconds / play, 450,
                    "x");
    summary.atLeast("the demo with an output file, times real time", kDemoSeconds / write, 350,
                    "x");
    summary.note("the demo's loading (hostrun -t 0)", load * 1e3, "ms");
    summary.note("the demo's loading (hostrun -t 0), instructions", demo[2].instructions * 1e-6,
                 "M");
    summary.note("the demo's rendering (no file less loading)", (play - load) * 1e3, "ms");
    summary.note("the demo's writing (to a file less no file)", (write - play) * 1e3, "ms");
    if (withBase)
    {
        std::vector<double> counted;
        if (!std::isnan(demo[5].instructions / demo[4].instructions))
            counted.push_back(demo[5].instructions / demo[4].instructions);
        summary.atLeast("the demo to a file, times faster than at the base",
                        ratios(demo[5], demo[4]), counted, 1.3, "x");
    }
    else
    {
        std::printf("no base build given: bench/against-base builds one and compares\n");
    }
}

} // namespace bench
