// StringPlayer::render per quality, mono and stereo, at an increment of 0.75 and
// of exactly 1.0, beside libsamplerate converting the same sound at the same ratio
// and, at unity, beside a plain memcpy. Times are per output frame (one sample
// per channel); the table at the end gives the ratios.
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"

namespace
{

const int kVector = 512;
const int kSoundFrames = 1 << 18;
const float kOutputRate = 44100.0f;

// A sound rate against 44100 Hz out that gives the increment.
float soundRate(double increment)
{
    return static_cast<float>(kOutputRate * increment);
}

std::unique_ptr<BufferAudio> makeSound(int channels, double increment)
{
    auto b = std::make_unique<BufferAudio>("bench", nullptr);
    b->sampleRate = soundRate(increment);
    b->setSize(channels, kSoundFrames);
    b->allocate();
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < kSoundFrames; ++k)
            b->data[c * b->capacity + k] = static_cast<float>(std::sin(k * 0.01 * (c + 1)));
    b->loaded = true;
    return b;
}

std::string caseName(const char* what, int channels, double increment)
{
    char text[96];
    snprintf(text, sizeof text, "%s/%s/inc%.2f", what, channels == 1 ? "mono" : "stereo",
             increment);
    return text;
}

void setPerSample(benchmark::State& state)
{
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()) * kVector,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void playerCase(benchmark::State& state, int quality, int channels, double increment)
{
    auto sound = makeSound(channels, increment);
    StringPlayer p;
    p.buffer = sound.get();
    p.prepare(kVector, kOutputRate);
    p.setRegionEnd(sound->frames);
    p.setRegionStart(0);
    p.quality = static_cast<int16_t>(quality);
    p.loop = true;
    p.loopCount = 2147483647;
    p.trigger(0);
    std::vector<float> l(kVector), r(kVector);
    for (auto _ : state)
    {
        const short result = p.render(channels == 2, l.data(), r.data(), kVector);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    setPerSample(state);
}

void converterCase(benchmark::State& state, int converter, int channels, double increment)
{
    // The same sound, interleaved as libsamplerate takes it.
    auto sound = makeSound(channels, increment);
    std::vector<float> input(size_t(kSoundFrames) * channels);
    for (int k = 0; k < kSoundFrames; ++k)
        for (int c = 0; c < channels; ++c)
            input[size_t(k) * channels + c] = sound->data[c * sound->capacity + k];
    std::vector<float> output(size_t(kVector) * channels);
    int err = 0;
    SRC_STATE* src = src_new(converter, channels, &err);
    if (!src)
    {
        state.SkipWithError(src_strerror(err));
        return;
    }
    const long wanted = static_cast<long>(std::ceil(kVector * increment)) + 64;
    long at = 0;
    SRC_DATA data = {};
    data.src_ratio = 1.0 / increment;
    data.output_frames = kVector;
    data.data_out = output.data();
    for (auto _ : state)
    {
        if (at + wanted > kSoundFrames)
            at = 0;
        data.data_in = input.data() + at * channels;
        data.input_frames = wanted;
        if (src_process(src, &data) != 0)
        {
            state.SkipWithError("src_process failed");
            break;
        }
        at += data.input_frames_used;
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    src_delete(src);
    setPerSample(state);
}

void memcpyCase(benchmark::State& state, int channels)
{
    auto sound = makeSound(channels, 1.0);
    std::vector<float> l(kVector), r(kVector);
    // A size the compiler cannot see, so that this is the library's memcpy (as in the
    // player) rather than an inlined string move.
    static volatile size_t vectorBytes = sizeof(float) * kVector;
    const size_t bytes = vectorBytes;
    long at = 0;
    for (auto _ : state)
    {
        if (at + kVector > kSoundFrames)
            at = 0;
        memcpy(l.data(), sound->data + at, bytes);
        if (channels == 2)
            memcpy(r.data(), sound->data + sound->capacity + at, bytes);
        at += kVector;
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    setPerSample(state);
}

// Keeps each case's time per output frame for the table of ratios.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations == 0)
                continue;
            nsPerSample[run.benchmark_name()] =
                run.real_accumulated_time * 1e9 / (double(run.iterations) * kVector);
        }
    }

    std::map<std::string, double> nsPerSample;
};

void printRatios(const std::map<std::string, double>& ns)
{
    auto find = [&](const std::string& name)
    {
        auto it = ns.find(name);
        return it == ns.end() ? std::nan("") : it->second;
    };
    printf("\nns per output frame; ratio = player time / the other's time (below 1: the "
           "player is faster)\n");
    printf("%-28s %9s %11s %8s %11s %8s %9s %8s\n", "player", "ns", "SRC_LINEAR", "ratio",
           "SINC_FAST", "ratio", "memcpy", "ratio");
    for (double increment : {0.75, 1.0})
        for (int channels = 1; channels <= 2; ++channels)
            for (int quality = 0; quality <= 2; ++quality)
            {
                char q[8];
                snprintf(q, sizeof q, "q%d", quality);
                const std::string name =
                    caseName((std::string("player/") + q).c_str(), channels, increment);
                const double player = find(name);
                const double linear = find(caseName("src_linear", channels, increment));
                const double sinc = find(caseName("src_sinc_fastest", channels, increment));
                printf("%-28s %9.3f %11.3f %8.3f %11.3f %8.3f", name.c_str(), player, linear,
                       player / linear, sinc, player / sinc);
                if (increment == 1.0)
                {
                    const double copy = find(caseName("memcpy", channels, 1.0));
                    printf(" %9.3f %8.3f", copy, player / copy);
                }
                printf("\n");
            }
}

} // namespace

int main(int argc, char** argv)
{
    for (double increment : {0.75, 1.0})
        for (int channels = 1; channels <= 2; ++channels)
        {
            for (int quality = 0; quality <= 2; ++quality)
            {
                const std::string q = "player/q" + std::to_string(quality);
                benchmark::RegisterBenchmark(caseName(q.c_str(), channels, increment).c_str(),
                                             playerCase, quality, channels, increment);
            }
            benchmark::RegisterBenchmark(caseName("src_linear", channels, increment).c_str(),
                                         converterCase, SRC_LINEAR, channels, increment);
            benchmark::RegisterBenchmark(caseName("src_sinc_fastest", channels, increment).c_str(),
                                         converterCase, SRC_SINC_FASTEST, channels, increment);
            if (increment == 1.0)
                benchmark::RegisterBenchmark(caseName("memcpy", channels, 1.0).c_str(), memcpyCase,
                                             channels);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.nsPerSample);
    benchmark::Shutdown();
    return 0;
}
