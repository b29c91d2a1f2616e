// One vector of vd~ (64 samples at 44.1 kHz) with all five strings sounding its
// shipped sounds at a pitch that needs interpolation, for each quality. The
// "budget" counter is the time per vector as a fraction of the vector's real-time
// length (1.45 ms); "800u" is 0.0008, that is 0.08 %.
#include <chrono>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "host/runtime.h"

namespace
{

const long kVector = 64;
const double kRate = 44100.0;

void send(t_object* x, const std::string& text)
{
    std::vector<std::string> words = host::split_words(text);
    const std::string selector = words.front();
    words.erase(words.begin());
    host::send(x, selector, host::words_atoms(words));
}

void VdPerform(benchmark::State& state)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("vd~");
    if (x == nullptr)
    {
        state.SkipWithError("vd~ did not load");
        return;
    }
    for (int j = 0; j < 4; ++j)
        host::probe_outlet(x, j);
    for (int k = 0; k < 5; ++k)
    {
        send(x, "sffs " + std::to_string(k) + (k == 4 ? " ::tampura_low" : " ::tampura_middle"));
        send(x, "nlfs " + std::to_string(k) + " 400");
        send(x, "oofs " + std::to_string(k) + " 1");
    }
    send(x, "nsfs 0 7");
    send(x, "ncfg 13"); // no string plays at a ratio of exactly 1
    send(x, "q " + std::to_string(state.range(0)));
    host::dsp_start(kRate, kVector);
    // Two seconds: every string has been plucked and keeps sounding.
    for (int i = 0; i < 2 * 44100 / kVector; ++i)
        host::dsp_tick();
    const float* out = host::outlet_vector(x, 0);
    if (out == nullptr || out[0] == 0.0f)
    {
        state.SkipWithError("vd~ is silent");
        return;
    }

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        host::dsp_tick();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double budget = static_cast<double>(kVector) / kRate;
    state.counters["budget"] = elapsed.count() / (static_cast<double>(state.iterations()) * budget);
    host::dsp_stop();
    host::free_object(x);
}

} // namespace

BENCHMARK(VdPerform)->ArgName("quality")->Arg(0)->Arg(1)->Arg(2);

BENCHMARK_MAIN();
