// One vector of rk~ (64 samples at 44.1 kHz) playing the shipped default taal, its
// tabla strokes from the bundle, at a slow, a fast and a very fast tempo. The
// "budget" counter is the time per vector as a fraction of the vector's real-time
// length (1.45 ms); "800u" is 0.0008, that is 0.08 %. The scheduler that sends the
// beat reports runs between the timed vectors.
//
// RkSwitchVector: the vector that takes up a new selection ("st" between two taals,
// or "sph" between two phrases) beside the steady vectors between them (eight after
// each), over 10,000 switches with the strokes' files in the page cache, 1,000 with
// them dropped from it before each switch; then as many vectors of steady play that
// start a beat. Its counters, in milliseconds: the p50, p99, p99.9 and max of the
// switch vectors, of the vectors between them ("steady_") and of the beat vectors
// of steady play ("beat_"), the share of switch and of steady vectors over the
// budget, and the files the vectors opened (this program's own fopen and open count
// them). The message that makes the selection is sent from a thread of its own and
// timed apart ("msg_"). "instr_ratio": a switch vector's instructions over a beat
// vector's (callgrind, files cached, in a run of this program of its own under it,
// of 300 switches and 30 beats), a figure the machine's load does not move.
//
// A switch starts the phrase again, and with it the strokes of its first beat; the
// vectors between switches start none. So a switch vector is measured against the
// vectors of steady play that start a beat's strokes: what taking up the selection
// adds is the difference. Met: no file opened by a vector and, the files cached, a
// switch vector's p99 at most 3 times a beat vector's and no larger a share of switch
// vectors over the budget than of steady ones: a vector the machine preempts is over
// the budget whatever it does, so a switch vector is held to what preemption does
// to the others in the same run.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Instructions.h"
#include "benchmark/benchmark.h"
#include "host/runtime.h"
#include "testsupport/FileOpens.h"

using testsupport::FileOpens;

namespace
{

const long kVector = 64;
const double kRate = 44100.0;
// The default taal's unique name, Hindustani-Teentaal-Theka, as "st" takes it: two
// letters a byte, 'A' plus its high four bits, then 'A' plus its low four.
const char* const kDefaultTaal = "EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB";
// Hindustani-Ektaal-Theka, the taal the "st" switches alternate with.
const char* const kOtherTaal = "EIGJGOGEHFHDHEGBGOGJCNEFGLHEGBGBGMCNFEGIGFGLGB";
const double kBudget = static_cast<double>(64) / 44100.0;

void send(t_object* x, const std::string& text)
{
    std::vector<std::string> words = host::split_words(text);
    const std::string selector = words.front();
    words.erase(words.begin());
    host::send(x, selector, host::words_atoms(words));
}

void RkPerform(benchmark::State& state)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("rk~");
    if (x == nullptr)
    {
        state.SkipWithError("rk~ did not load");
        return;
    }
    host::probe_outlet(x, 0);
    host::probe_outlet(x, 1);
    send(x, "sb " + std::to_string(state.range(0)));
    send(x, std::string("st ") + kDefaultTaal);
    send(x, "nsfgt 1"); // no stroke plays at a ratio of exactly 1
    send(x, "b 0");
    host::dsp_start(kRate, kVector);
    // Two seconds: every stroke of the phrase's first cycles has been loaded.
    for (int i = 0; i < 2 * 44100 / kVector; ++i)
    {
        host::dsp_tick();
        host::run_scheduler();
    }

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        host::dsp_tick();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        seconds += elapsed.count();
        state.SetIterationTime(elapsed.count());
        host::run_scheduler();
    }

    const double budget = static_cast<double>(kVector) / kRate;
    state.counters["budget"] = seconds / (static_cast<double>(state.iterations()) * budget);
    host::dsp_stop();
    host::free_object(x);
}

// Switch vectors' instructions over beat vectors', by (sph, cached): made by the
// counting run, taken up by the timed one.
std::map<std::pair<int, int>, double>& instructionRatios()
{
    static std::map<std::pair<int, int>, double> ratios;
    return ratios;
}

struct CountedRatio
{
    int sph, cached;
    double ratio;
};

std::vector<CountedRatio>& countedRatios()
{
    static std::vector<CountedRatio> ratios;
    return ratios;
}

// The cached switch benchmarks once more, in a counting run, for the ratios of their
// instructions.
void countSwitchVectors()
{
    std::fprintf(stderr, "bench_rk: counting the switch vectors' instructions under callgrind\n");
    bench::runCounting(bench::thisProgram(), {"--benchmark_filter=RkSwitchVector/.*/cached:1"},
                       [](const std::string& folder)
                       {
                           std::FILE* f = std::fopen((folder + "/ratios").c_str(), "r");
                           int sph, cached;
                           double ratio;
                           while (f && std::fscanf(f, "%d %d %lf", &sph, &cached, &ratio) == 3)
                               instructionRatios()[{sph, cached}] = ratio;
                           if (f)
                               std::fclose(f);
                       });
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sound files of the shipped strokes, as the bundle holds them.
std::vector<std::string> strokeFiles()
{
    const std::string folder = std::string(VINDRASOL_BUNDLES_DIR) + "/rk~/Resources/";
    std::vector<std::string> files;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("tabla_", 0) == 0)
                files.push_back(folder + e->d_name);
        closedir(d);
    }
    return files;
}

// Out of the page cache: the next read of each file goes to the disk.
void dropFromCache(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
    {
        const int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

// A vector, timed; counting, its instructions collected when counted is set.
void timedVector(std::vector<double>& times, bool counted = false)
{
    const auto start = std::chrono::steady_clock::now();
    FileOpens::counting = true;
    if (counted)
        bench::collectInstructionsOf([] { host::dsp_tick(); });
    else
        host::dsp_tick();
    FileOpens::counting = false;
    times.push_back(seconds(start));
    host::run_scheduler();
}

// range(0): 0 "st", 1 "sph"; range(1): 1 the files cached, 0 dropped before each switch.
void RkSwitchVector(benchmark::State& state)
{
    const bool byTaal = state.range(0) == 0;
    const bool cached = state.range(1) != 0;
    // A p99.9 of 1,000 vectors is their second slowest, which one interrupt decides.
    const bool counted = !bench::countingFolder().empty();
    const int kSwitches = counted ? 300 : cached ? 10000 : 1000;
    const int kSteadyBetween = 8;

    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    const std::vector<std::string> files = strokeFiles();
    t_object* x = host::new_object("rk~");
    if (x == nullptr || files.empty())
    {
        state.SkipWithError("rk~ or its strokes did not load");
        return;
    }
    host::probe_outlet(x, 0);
    host::probe_outlet(x, 1);
    send(x, "sb 160");
    send(x, std::string("st ") + kDefaultTaal);
    send(x, "nsfgt 1");
    send(x, "b 0");
    host::dsp_start(kRate, kVector);
    for (int i = 0; i < 44100 / kVector; ++i)
    {
        host::dsp_tick();
        host::run_scheduler();
    }

    std::vector<double> switches, steady, beats, messages;
    FileOpens::count = 0;
    // The messages go out from a thread of their own, as a live host sends them, while
    // this thread, the audio thread, waits for each without sleeping.
    std::atomic<int> wanted{0};
    std::atomic<int> sent{0};
    std::string message;
    // Counting, valgrind runs one thread at a time, and a wait that spins takes its
    // slices: the messages go out from this thread, which gives the vector the same
    // selection to take up.
    std::thread sender(
        [&]
        {
            for (int done = counted ? kSwitches : 0; done < kSwitches;)
            {
                if (wanted.load(std::memory_order_acquire) == done)
                {
                    std::this_thread::yield();
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                send(x, message);
                messages.push_back(seconds(start));
                sent.store(++done, std::memory_order_release);
            }
        });
    for (auto _ : state)
    {
        for (int i = 0; i < kSwitches; ++i)
        {
            for (int k = 0; k < kSteadyBetween; ++k)
                timedVector(steady);
            if (!cached)
                dropFromCache(files);
            message = byTaal ? std::string("st ") + (i % 2 == 0 ? kOtherTaal : kDefaultTaal)
                             : std::string(i % 2 == 0 ? "sph 0" : "sph 2");
            if (counted)
                send(x, message);
            wanted.store(i + 1, std::memory_order_release);
            while (!counted && sent.load(std::memory_order_acquire) != i + 1)
            {
            }
            timedVector(switches, true);
        }
        state.SetIterationTime(1.0);
    }
    sender.join();
    // Two for each switch: one at the selection, one at the vector that took it up.
    state.counters["taal_lists"] = static_cast<double>(host::outlet_log(x, 5).size());
    // A vector that starts a beat is followed by its "beat" list.
    host::outlet_log_clear();
    const double switchInstructions = bench::takeInstructions();
    std::vector<double> one;
    // The vectors of steady play that start a beat, counted by their place after a
    // switch (which vector starts one shows only after it): their places, then the
    // same switch again and the same vectors, the beat vectors among them counted.
    std::vector<int> beatVectors;
    for (int v = 0; static_cast<int>(beats.size()) < (counted ? 30 : kSwitches); ++v)
    {
        one.clear();
        timedVector(one);
        if (!host::outlet_log(x, 4).empty())
        {
            beats.push_back(one.front());
            beatVectors.push_back(v);
            host::outlet_log_clear();
        }
    }
    double beatInstructions = 0.0;
    if (counted)
    {
        send(x, message);
        timedVector(one);
        for (int v = 0, next = 0; next < static_cast<int>(beatVectors.size()); ++v)
        {
            const bool beat = v == beatVectors[next];
            timedVector(one, beat);
            next += beat;
        }
        beatInstructions = bench::takeInstructions();
    }

    const double ms = 1000.0;
    auto overBudget = [](const std::vector<double>& v)
    {
        return static_cast<double>(
                   std::count_if(v.begin(), v.end(), [](double t) { return t > kBudget; })) /
               static_cast<double>(v.size());
    };
    const double switchP99 = percentile(switches, 0.99);
    const double beatP99 = percentile(beats, 0.99);
    const double switchShare = overBudget(switches), steadyShare = overBudget(steady);
    state.counters["p50_ms"] = percentile(switches, 0.5) * ms;
    state.counters["p99_ms"] = switchP99 * ms;
    state.counters["p999_ms"] = percentile(switches, 0.999) * ms;
    state.counters["max_ms"] = percentile(switches, 1.0) * ms;
    state.counters["steady_p50_ms"] = percentile(steady, 0.5) * ms;
    state.counters["steady_p99_ms"] = percentile(steady, 0.99) * ms;
    state.counters["steady_max_ms"] = percentile(steady, 1.0) * ms;
    state.counters["beat_p50_ms"] = percentile(beats, 0.5) * ms;
    state.counters["beat_p99_ms"] = beatP99 * ms;
    state.counters["beat_max_ms"] = percentile(beats, 1.0) * ms;
    state.counters["over_share"] = switchShare;
    state.counters["steady_over_share"] = steadyShare;
    state.counters["audio_opens"] = static_cast<double>(FileOpens::count.load());
    state.counters["msg_p50_ms"] = percentile(messages, 0.5) * ms;
    state.counters["msg_max_ms"] = percentile(messages, 1.0) * ms;
    const auto ratio = instructionRatios().find({byTaal ? 0 : 1, cached ? 1 : 0});
    if (ratio != instructionRatios().end())
        state.counters["instr_ratio"] = ratio->second;
    if (counted)
        countedRatios().push_back(
            {byTaal ? 0 : 1, cached ? 1 : 0,
             (switchInstructions / switches.size()) / (beatInstructions / beats.size())});
    const bool met = FileOpens::count.load() == 0 &&
                     (!cached || (switchP99 <= 3.0 * beatP99 && switchShare <= steadyShare));
    state.counters["met"] = met ? 1.0 : 0.0;
    host::dsp_stop();
    host::free_object(x);
}

} // namespace

BENCHMARK(RkPerform)->ArgName("bpm")->Arg(80)->Arg(240)->Arg(480)->UseManualTime();
BENCHMARK(RkSwitchVector)
    ->ArgNames({"sph", "cached"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// As BENCHMARK_MAIN, with the counting run first when run without arguments; as the
// counting run it leaves its ratios in its folder.
int main(int argc, char** argv)
{
    const std::string countInto = bench::countingFolder();
    if (countInto.empty() && argc == 1)
        countSwitchVectors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!countInto.empty())
        if (std::FILE* f = std::fopen((countInto + "/ratios").c_str(), "w"))
        {
            for (const CountedRatio& r : countedRatios())
                std::fprintf(f, "%d %d %.17g\n", r.sph, r.cached, r.ratio);
            std::fclose(f);
        }
    return 0;
}
