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

// A plain linear interpolation with its recurrence and nothing else: no region,
// no loop count, no stored state.
Case linearLoopCase(const BufferAudio& sound, double increment, int n)
{
    auto out = std::make_shared<std::vector<float>>(2 * n);
    auto position = std::make_shared<double>(0.0);
    const double end = kSoundFrames - 8;
    const int channels = sound.channels;
    const float* s0 = sound.data;
    const float* s1 = sound.data + sound.capacity;
    Case c;
    c.name = "linloop";
    c.run = [=](long count)
    {
        float* o = out->data();
        double pos = *position;
        const double step = increment, last = end;
        const float* a = s0;
        const float* b = s1;
        const double start = now();
        for (long v = 0; v < count; ++v)
        {
            for (int k = 0; k < n; ++k)
            {
                const int i = static_cast<int>(pos);
                const float f = static_cast<float>(pos - i);
                o[k] = a[i] + f * (a[i + 1] - a[i]);
                if (channels == 2)
                    o[n + k] = b[i] + f * (b[i + 1] - b[i]);
                pos = pos + step;
                if (pos >= last)
                    pos = pos - last;
            }
            asm volatile("" : : "r"(o) : "memory");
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

} // namespace

void playerBench(Summary& summary)
{
    std::printf("string player (%s path), ns per output frame, median of %d interleaved runs\n",
                kernelPathName(kernelPath()), kRepetitions);
    std::printf("%-7s %5s %4s %7s %7s %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s\n", "", "inc", "n",
                "q0", "q1", "q2", "LINEAR", "SINC", "recur", "linloop", "LIN/q0", "LIN/q1",
                "SINC/q2", "q0/rec", "q1/rec");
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
    // Each speed-up over the rows its requirement covers; the summary holds their median.
    std::vector<double> q0Mono, q1[2], q2[2], overFloor[2];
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
                cases.push_back(linearLoopCase(sound, increment, n));
                std::vector<Case*> group;
                for (Case& k : cases)
                    group.push_back(&k);
                interleave(group, kRepetitions, kSecondsPerRun);
                const double linear = ns(cases[3]), sinc = ns(cases[4]);
                const double up0 = linear / ns(cases[0]), up1 = linear / ns(cases[1]);
                const double up2 = sinc / ns(cases[2]);
                // The serial position recurrence alone sets the floor of every kernel.
                const double floor0 = ns(cases[0]) / ns(cases[5]);
                const double floor1 = ns(cases[1]) / ns(cases[5]);
                std::printf("%-7s %5.2f %4d %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f | %6.1fx "
                            "%6.1fx %6.1fx %6.2fx %6.2fx\n",
                            c ? "stereo" : "mono", increment, n, ns(cases[0]), ns(cases[1]),
                            ns(cases[2]), linear, sinc, ns(cases[5]), ns(cases[6]), up0, up1, up2,
                            floor0, floor1);
                if (c == 0)
                    q0Mono.push_back(up0);
                q1[c].push_back(up1);
                if (increment <= 1.0)
                    q2[c].push_back(up2);
                overFloor[0].push_back(floor0);
                overFloor[1].push_back(floor1);
            }
    summary.atLeast("q2 mono, times faster than SRC_SINC_FASTEST (inc 0.5-1)", q2[0], 20, "x");
    summary.atLeast("q2 stereo, times faster than SRC_SINC_FASTEST (inc 0.5-1)", q2[1], 12, "x");
    summary.atLeast("q1 mono, times faster than SRC_LINEAR", q1[0], 3.5, "x");
    summary.atLeast("q1 stereo, times faster than SRC_LINEAR", q1[1], 2.5, "x");
    summary.atLeast("q0 mono, times faster than SRC_LINEAR", q0Mono, 5, "x");
    summary.atMost("q0, times the position recurrence alone", overFloor[0], 1.3, "x");
    summary.atMost("q1, times the position recurrence alone", overFloor[1], 1.3, "x");

    std::printf("\nunity increment against memcpy of the same bytes\n");
    std::printf("%-7s %4s %12s %12s %8s %14s\n", "", "n", "player ns/fr", "memcpy ns/fr", "ratio",
                "extra ns/call");
    std::vector<double> ratio512, extra64;
    for (int c = 0; c < 2; ++c)
        for (int n : {64, 512})
        {
            std::vector<Case> cases = {playerCase(*sounds.sound[c], 2, 1.0, n),
                                       memcpyCase(*sounds.sound[c], n)};
            interleave({&cases[0], &cases[1]}, 2 * kRepetitions + 1, kSecondsPerRun);
            const double player = ns(cases[0]), copy = ns(cases[1]);
            const double extra = (player - copy) * n;
            std::printf("%-7s %4d %12.3f %12.3f %8.2f %14.1f\n", c ? "stereo" : "mono", n, player,
                        copy, player / copy, extra);
            if (n == 512)
                ratio512.push_back(player / copy);
            else
                extra64.push_back(extra);
        }
    summary.atMost("unity increment, vectors of 512, times memcpy", ratio512, 1.5, "x");
    summary.atMost("unity increment, vectors of 64, ns a call beyond memcpy", extra64, 15, "ns");
}

} // namespace bench
