// One vector of rk~ (64 samples at 44.1 kHz) playing the shipped default taal, its
// tabla strokes from the bundle, at a slow, a fast and a very fast tempo. The
// "budget" counter is the time per vector as a fraction of the vector's real-time
// length (1.45 ms); "800u" is 0.0008, that is 0.08 %. The scheduler that sends the
// beat reports runs between the timed vectors.
#include <chrono>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "host/runtime.h"

namespace
{

const long kVector = 64;
const double kRate = 44100.0;
// The default taal's unique name, Hindustani-Teentaal-Theka, as "st" takes it: two
// letters a byte, 'A' plus its high four bits, then 'A' plus its low four.
const char* const kDefaultTaal = "EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB";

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

} // namespace

BENCHMARK(RkPerform)->ArgName("bpm")->Arg(80)->Arg(240)->Arg(480)->UseManualTime();

BENCHMARK_MAIN();
