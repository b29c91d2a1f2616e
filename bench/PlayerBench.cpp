// The string player per output frame beside libsamplerate converting the same
// sound at the same ratio, beside two floors (the bare position recurrence, and a
// plain linear interpolation with nothing around it), and at the unity increment
// beside a memcpy of the same bytes.
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks.h"
#include "FormulaFloor.h"
#include "Harness.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/KernelPath.h"
#include "toolkit/StringPlayer.h"

namespace bench
{
namespace
{

const int kSoundFrames = 1 << 18;
const float kRate = 44100.0f;
const int kRepetitions = 11;
const double kSecondsPerRun = 0.002;
bool quiet = false; // no complaint of frames not made while a converter warms up

// Two tones a channel, different on the two channels: nothing a converter could
// take a short cut on.
std::unique_ptr<BufferAudio> makeSound(int channels)
{
    auto b = std::make_unique<BufferAudio>("bench", nullptr);
    b->sampleRate = kRate;
    b->setSize(channels, kSoundFrames);
    b->allocate();
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < kSoundFrames; ++k)
            b->data[c * b->capacity + k] =
                static_cast<float>(0.5 * std::sin(k * 0.031 * (c + 1)) + 0.3 * std::sin(k * 0.17));
    b->loaded = true;
    return b;
}

// The sound as libsamplerate takes it: frames one after the other.
std::vector<float> interleaved(const BufferAudio& b)
{
    std::vector<float> v(size_t(b.frames) * b.channels);
    for (int k = 0; k < b.frames; ++k)
        for (int c = 0; c < b.channels; ++c)
            v[size_t(k) * b.channels + c] = b.data[c * b.capacity + k];
    return v;
}

// Calls of n frames that take a player once through the sound: the counting run's
// count, since a run's cost depends on where in the sound it plays.
long sweep(double increment, int n)
{
    return static_cast<long>(std::ceil(kSoundFrames / increment / n));
}

struct Sounds
{
    std::unique_ptr<BufferAudio> sound[2];
    std::vector<float> frames[2];
};

Case playerCase(BufferAudio& sound, int quality, double increment, int n)
{
    auto p = std::make_shared<StringPlayer>();
    p->buffer = &sound;
    p->prepare(static_cast<short>(n), kRate);
    p->setRegionEnd(sound.frames);
    p->setRegionStart(0);
    p->quality = static_cast<int16_t>(quality);
    p->ratio = increment;
    p->loop = true;
    p->loopCount = 2147483647;
    p->trigger(0);
    auto out = std::make_shared<std::vector<float>>(2 * n);
    const bool stereo = sound.channels == 2;
    Case c;
    c.name = "q" + std::to_string(quality);
    c.countedCount = sweep(increment, n);
    c.run = [=](long count)
    {
        float* l = out->data();
        float* r = out->data() + n;
        const double start = now();
        for (long k = 0; k < count; ++k)
            p->render(stereo, l, r, static_cast<short>(n));
        return Timed{now() - start, double(count) * n};
    };
    return c;
}

// libsamplerate making n frames a call; the time is per frame it generated.
Case converterCase(const std::vector<float>& input, int channels, int converter, double increment,
                   int n)
{
    int err = 0;
    std::shared_ptr<SRC_STATE> src(src_new(converter, channels, &err), src_delete);
    auto out = std::make_shared<std::vector<float>>(size_t(n) * channels);
    auto at = std::make_shared<long>(0);
    const long total = static_cast<long>(input.size() / channels);
    const long wanted = static_cast<long>(std::ceil(n * increment)) + 16;
    const std::string name = converter == SRC_LINEAR ? "SRC_LINEAR" : "SRC_SINC_FASTEST";
    Case c;
    c.name = name;
    c.countedCount = sweep(increment, n);
    c.run = [=, &input](long count)
    {
        if (!src)
            return Timed{0.0, 0.0};
        SRC_DATA data = {};
        data.src_ratio = 1.0 / increment;
        data.output_frames = n;
        data.data_out = out->data();
        long generated = 0;
        const double start = now();
        for (long k = 0; k < count; ++k)
        {
            if (*at + wanted > total)
                *at = 0;
            data.data_in = input.data() + *at * channels;
            data.input_frames = wanted;
            if (src_process(src.get(), &data) != 0)
                break;
            *at += data.input_frames_used;
            generated += data.output_frames_gen;
        }
        const double seconds = now() - start;
        if (generated < count * n && !quiet)
            std::fprintf(stderr, "bench: %s made %ld of %ld frames\n", name.c_str(), generated,
                         count * n);
        return Timed{seconds, double(generated)};
    };
    // The sinc converter's first calls fill its delay line and make fewer frames.
    quiet = true;
    c.run(16);
    quiet = false;
    return c;
}

// The serial position recurrence alone: each position stored, then one addition,
// one comparison with the end and, rarely, the wrap. The player's positions are
// this chain's values, though within a run of equal steps it makes them without it.
Case recurrenceCase(double increment, int n)
{
    auto x = std::make_shared<std::vector<double>>(n);
    auto position = std::make_shared<double>(0.0);
    const double end = kSoundFrames - 8;
    Case c;
    c.name = "recur";
    c.countedCount = sweep(increment, n);
    c.run = [=](long count)
    {
        double* xs = x->data();
        double pos = *position;
        const double step = increment, last = end; // in registers, whatever xs aliases
        const double start = now();
        for (long v = 0; v < count; ++v)
        {
            for (int k = 0; k < n; ++k)
            {
                xs[k] = pos;
                pos = pos + step;
                if (pos >= last)
                    pos = pos - last;
            }
            asm volatile("" : : "r"(xs) : "memory");
        }
        *position = pos;
        return Timed{now() - start, double(count) * n};
    };
    return c;
}

// The kernel's formula alone at the player's positions (FormulaFloor.h).
Case formulaCase(const BufferAudio& sound, int quality, double increment, int n)
{
    auto out = std::make_shared<std::vector<float>>(2 * n);
    auto position = std::make_shared<double>(0.0);
    const double end = kSoundFrames - 16 - n * increment;
    const float* s0 = sound.data;
    const float* s1 = sound.channels == 2 ? sound.data + sound.capacity : nullptr;
    const FormulaRun run = formulaRun(quality, kernelPath() == KernelPath::AVX2);
    Case c;
    c.name = "f" + std::to_string(quality);
    c.countedCount = sweep(increment, n);
    c.run = [=](long count)
    {
        float* l = out->data();
        float* r = out->data() + n;
        double pos = *position;
        const double start = now();
        for (long v = 0; v < count; ++v)
        {
            run(s0, s1, pos, increment, l, r, n);
            asm volatile("" : : "r"(l) : "memory");
            pos = pos + n * increment;
            if (pos >= end)
                pos = pos - end;
        }
        *position = pos;
        return Timed{now() - start, double(count) * n};
    };
    return c;
}

// The bytes the player copies at the unity increment, copied by memcpy.
Case memcpyCase(const BufferAudio& sound, int n)
{
    auto out = std::make_shared<std::vector<float>>(2 * n);
    auto at = std::make_shared<long>(0);
    // A size the compiler cannot see, so that this is the library's memcpy, as in the
    // player, and not an inlined move.
    static volatile size_t bytesPerFloat = sizeof(float);
    const BufferAudio* b = &sound;
    Case c;
    c.name = "memcpy";
    c.countedCount = sweep(1.0, n);
    c.run = [=](long count)
    {
        const size_t bytes = bytesPerFloat * n;
        long i = *at;
        const double start = now();
        for (long k = 0; k < count; ++k)
        {
            if (i + n > b->frames)
                i = 0;
            memcpy(out->data(), b->data + i, bytes);
            if (b->channels == 2)
                memcpy(out->data() + n, b->data + b->capacity + i, bytes);
            asm volatile("" : : "r"(out->data()) : "memory");
            i += n;
        }
        *at = i;
        return Timed{now() - start, double(count) * n};
    };
    return c;
}

double ns(const Case& c)
{
    return c.median() * 1e9;
}

// One row of the table: each case's cost per output frame, timed (ns) and counted
// (instructions).
struct Row
{
    int channels;
    double increment;
    int n;
    double cost[2][9]; // [timed, counted][q0 q1 q2 LINEAR SINC recur f0 f1 f2]
};

enum Column
{
    kQ0,
    kQ1,
    kQ2,
    kLinear,
    kSinc,
    kRecurrence,
    kF0,
    kF1,
    kF2
};

// The ratios the table shows, as a / b.
const struct
{
    const char* name;
    int a, b;
} kRatios[] = {{"LIN/q0", kLinear, kQ0},     {"LIN/q1", kLinear, kQ1},    {"SINC/q2", kSinc, kQ2},
               {"q0/f0", kQ0, kF0},          {"q1/f1", kQ1, kF1},         {"q2/f2", kQ2, kF2},
               {"q0/rec", kQ0, kRecurrence}, {"q1/rec", kQ1, kRecurrence}};

void printTable(const std::vector<Row>& rows, int figure)
{
    const char* names[9] = {"q0", "q1", "q2", "LINEAR", "SINC", "recur", "f0", "f1", "f2"};
    std::printf("%-7s %5s %4s", "", "inc", "n");
    for (const char* name : names)
        std::printf(" %6s", name);
    std::printf(" |");
    for (const auto& r : kRatios)
        std::printf(" %7s", r.name);
    std::printf("\n");
    for (const Row& row : rows)
    {
        std::printf("%-7s %5.2f %4d", row.channels == 2 ? "stereo" : "mono", row.increment, row.n);
        for (double v : row.cost[figure])
            std::printf(figure == 0 ? " %6.2f" : " %6.1f", v);
        std::printf(" |");
        for (const auto& r : kRatios)
            std::printf(" %6.2fx", row.cost[figure][r.a] / row.cost[figure][r.b]);
        std::printf("\n");
    }
}

} // namespace

void playerBench(Summary& summary)
{
    Sounds sounds;
    for (int c = 0; c < 2; ++c)
    {
        sounds.sound[c] = makeSound(c + 1);
        sounds.frames[c] = interleaved(*sounds.sound[c]);
    }
    // A first group, not shown, brings the processor and the caches to speed.
    {
        std::vector<Case> warm = {playerCase(*sounds.sound[0], 2, 0.75, 64),
                                  converterCase(sounds.frames[0], 1, SRC_LINEAR, 0.75, 64)};
        interleave({&warm[0], &warm[1]}, 3, 0.05);
    }
    std::vector<Row> rows;
    for (int c = 0; c < 2; ++c)
        for (double increment : {0.5, 0.75, 1.5, 2.03})
            for (int n : {64, 512})
            {
                BufferAudio& sound = *sounds.sound[c];
                std::vector<Case> cases;
                for (int quality = 0; quality <= 2; ++quality)
                    cases.push_back(playerCase(sound, quality, increment, n));
                cases.push_back(converterCase(sounds.frames[c], c + 1, SRC_LINEAR, increment, n));
                cases.push_back(
                    converterCase(sounds.frames[c], c + 1, SRC_SINC_FASTEST, increment, n));
                cases.push_back(recurrenceCase(increment, n));
                for (int quality = 0; quality <= 2; ++quality)
                    cases.push_back(formulaCase(sound, quality, increment, n));
                std::vector<Case*> group;
                for (Case& k : cases)
                    group.push_back(&k);
                interleave(group, kRepetitions, kSecondsPerRun);
                Row row{c + 1, increment, n, {}};
                for (size_t k = 0; k < cases.size(); ++k)
                {
                    row.cost[0][k] = ns(cases[k]);
                    row.cost[1][k] = cases[k].instructions;
                }
                rows.push_back(row);
            }
    std::printf("string player (%s path), ns per output frame, median of %d interleaved runs\n",
                kernelPathName(kernelPath()), kRepetitions);
    printTable(rows, 0);
    const bool counted = !rows.empty() && !std::isnan(rows[0].cost[1][kQ0]);
    if (counted)
    {
        std::printf("\nthe same, instructions per output frame (callgrind)\n");
        printTable(rows, 1);
    }

    // A ratio over the rows a requirement covers, timed and counted; the summary holds
    // their medians.
    auto over = [&](int a, int b, int channels, double most)
    {
        std::vector<double> r[2];
        for (const Row& row : rows)
            if ((channels == 0 || row.channels == channels) && row.increment <= most)
                for (int f = 0; f < 2; ++f)
                    r[f].push_back(row.cost[f][a] / row.cost[f][b]);
        if (!counted)
            r[1].clear();
        return std::make_pair(r[0], r[1]);
    };
    auto atLeast = [&](const std::string& what,
                       std::pair<std::vector<double>, std::vector<double>> r, double limit)
    { summary.atLeast(what, r.first, r.second, limit, "x"); };
    auto atMost = [&](const std::string& what,
                      std::pair<std::vector<double>, std::vector<double>> r, double limit)
    { summary.atMost(what, r.first, r.second, limit, "x"); };
    auto note = [&](const std::string& what, std::pair<std::vector<double>, std::vector<double>> r)
    { summary.note(what, r.first, r.second, "x"); };
    atLeast("q2 mono, times faster than SRC_SINC_FASTEST (inc 0.5-1)", over(kSinc, kQ2, 1, 1.0),
            20);
    atLeast("q2 stereo, times faster than SRC_SINC_FASTEST (inc 0.5-1)", over(kSinc, kQ2, 2, 1.0),
            12);
    atLeast("q1 mono, times faster than SRC_LINEAR", over(kLinear, kQ1, 1, 10.0), 3.5);
    atLeast("q1 stereo, times faster than SRC_LINEAR", over(kLinear, kQ1, 2, 10.0), 2.5);
    atLeast("q0 mono, times faster than SRC_LINEAR", over(kLinear, kQ0, 1, 10.0), 5);
    atMost("q1 mono, times its formula alone", over(kQ1, kF1, 1, 10.0), 1.5);
    note("q1 stereo, times its formula alone", over(kQ1, kF1, 2, 10.0));
    for (int q = 0; q < 3; q += 2)
        for (int c = 1; c <= 2; ++c)
            note("q" + std::to_string(q) + (c == 2 ? " stereo" : " mono") +
                     ", times its formula alone",
                 over(kQ0 + q, kF0 + q, c, 10.0));
    note("q0, times the position recurrence alone", over(kQ0, kRecurrence, 0, 10.0));
    note("q1, times the position recurrence alone", over(kQ1, kRecurrence, 0, 10.0));

    // A copy's instructions are not its cost (one moves 32 or 64 bytes, and the library
    // picks another copy under valgrind): these are judged on time alone.
    std::printf("\nunity increment against memcpy of the same bytes\n");
    std::printf("%-7s %4s %12s %12s %8s %14s %16s\n", "", "n", "player ns/fr", "memcpy ns/fr",
                "ratio", "extra ns/call", "player instr/call");
    std::vector<double> ratio512, extra64;
    for (int c = 0; c < 2; ++c)
        for (int n : {64, 512})
        {
            std::vector<Case> cases = {playerCase(*sounds.sound[c], 2, 1.0, n),
                                       memcpyCase(*sounds.sound[c], n)};
            interleave({&cases[0], &cases[1]}, 2 * kRepetitions + 1, kSecondsPerRun);
            const double player = ns(cases[0]), copy = ns(cases[1]);
            const double extra = (player - copy) * n;
            std::printf("%-7s %4d %12.3f %12.3f %8.2f %14.1f %16.0f\n", c ? "stereo" : "mono", n,
                        player, copy, player / copy, extra, cases[0].instructions * n);
            if (n == 512)
                ratio512.push_back(player / copy);
            else
                extra64.push_back(extra);
        }
    summary.atMost("unity increment, vectors of 512, times memcpy", ratio512, 1.5, "x");
    summary.atMost("unity increment, vectors of 64, ns a call beyond memcpy", extra64, 15, "ns");
}

} // namespace bench
