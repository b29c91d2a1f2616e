// hostrun: plays a patch offline and writes what its dac~ objects play to a sound file.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "FullScale.h"
#include "MessageThreads.h"
#include "OpenConnections.h"
#include "Options.h"
#include "OutOfMemory.h"
#include "PatchFile.h"
#include "PrintPatch.h"
#include "SilentRender.h"
#include "SoundOutput.h"
#include "StandardOutput.h"
#include "StopSignals.h"
#include "TaalList.h"
#include "host/runtime.h"
#include "host/signals.h"
#include "platform/random_seed.h"

namespace
{

struct Event
{
    bool at_start;    // time 0: delivered before the dsp set-up
    long long sample; // otherwise before the first vector starting at or after it
    int line;
    t_object* object;
    bool mute;
    bool disabled;
    std::string selector;
    std::vector<t_atom> args;
};

t_atom token_atom(const PatchToken& t)
{
    return t.quoted ? host::sym_atom(t.text.c_str()) : host::word_atom(t.text);
}

std::vector<t_atom> token_atoms(const std::vector<PatchToken>& tokens, std::size_t from)
{
    std::vector<t_atom> atoms;
    for (std::size_t i = from; i < tokens.size(); ++i)
        atoms.push_back(token_atom(tokens[i]));
    return atoms;
}

// A message that starts with a number is an int, a float or a list, as in a patch.
void message_of(const std::vector<PatchToken>& t, std::string& selector, std::vector<t_atom>& args)
{
    const t_atom first = token_atom(t[3]);
    args = token_atoms(t, 4);
    if (first.a_type == A_SYM)
    {
        selector = t[3].text;
        return;
    }
    args.insert(args.begin(), first);
    selector = args.size() > 1 ? "list" : first.a_type == A_LONG ? "int" : "float";
}

class PatchBuilder
{
public:
    PatchBuilder(const Options& o) : options(o) {}

    // Makes the patch's objects and connections and collects its timed events;
    // false after printing "PATCH:LINE: reason".
    bool build(const std::vector<PatchLine>& lines)
    {
        for (const PatchLine& line : lines)
        {
            current = line.number;
            const auto& t = line.tokens;
            const std::string& directive = t[0].text;
            if (directive == "object")
            {
                if (t.size() < 3)
                    return fail("object needs an id and a class");
                if (objects.count(t[1].text))
                    return fail("object id " + t[1].text + " is already used");
                if (!host::find_class(t[2].text))
                    return fail("unknown class " + t[2].text);
                t_object* x = host::new_object(t[2].text, token_atoms(t, 3));
                if (x == nullptr)
                    return fail("object " + t[1].text + " (" + t[2].text + ") could not be made");
                objects[t[1].text] = x;
            }
            else if (directive == "connect")
            {
                long outlet, inlet;
                if (t.size() != 5)
                    return fail("connect needs ID OUTLET ID INLET");
                t_object* from = object(t[1].text);
                t_object* to = object(t[3].text);
                if (!from || !to)
                    return fail("unknown object id " + (from ? t[3].text : t[1].text));
                if (!parse_whole(t[2].text, outlet) || !parse_whole(t[4].text, inlet))
                    return fail("bad number in connect");
                if (outlet < 0 || outlet >= host::outlet_count(from))
                    return fail("object " + t[1].text + " has no outlet " + t[2].text);
                if (inlet < 0 || inlet >= host::inlet_count(to))
                    return fail("object " + t[3].text + " has no inlet " + t[4].text);
                host::connect(from, static_cast<int>(outlet), to, static_cast<int>(inlet));
            }
            else if (directive == "send" || directive == "mute")
            {
                const bool mute = directive == "mute";
                double time;
                long flag = 0;
                if (t.size() < 4 || (mute && t.size() != 4))
                    return fail(mute ? "mute needs TIME ID 1|0" : "send needs TIME ID MESSAGE");
                if (!parse_number(t[1].text, time) || time < 0)
                    return fail("bad time " + t[1].text);
                if (!(time * options.rate < kMostFrames))
                    return fail("time " + t[1].text +
                                " is past the last sample a render can count");
                t_object* x = object(t[2].text);
                if (!x)
                    return fail("unknown object id " + t[2].text);
                if (mute && (!parse_whole(t[3].text, flag) || (flag != 0 && flag != 1)))
                    return fail("mute takes 1 or 0");
                Event e{};
                e.at_start = time == 0.0;
                e.sample = std::llround(time * options.rate);
                e.line = line.number;
                e.object = x;
                e.mute = mute;
                e.disabled = flag == 1;
                if (!mute)
                    message_of(t, e.selector, e.args);
                events.push_back(e);
            }
            else
                return fail("unknown directive " + directive);
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b)
                         { return a.at_start != b.at_start ? a.at_start : a.sample < b.sample; });
        return true;
    }

    std::vector<Event> events;
    // The objects made, by id.
    const std::map<std::string, t_object*>& made() const { return objects; }

    std::map<t_object*, std::string> ids() const
    {
        std::map<t_object*, std::string> by_object;
        for (const auto& entry : objects)
            by_object[entry.second] = entry.first;
        return by_object;
    }

private:
    t_object* object(const std::string& id)
    {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }

    bool fail(const std::string& reason)
    {
        std::fprintf(stderr, "%s:%d: %s\n", options.patch.c_str(), current, reason.c_str());
        return false;
    }

    const Options& options;
    std::map<std::string, t_object*> objects;
    int current = 0;
};

void deliver(const Event& e)
{
    if (e.mute)
        host::set_disabled(e.object, e.disabled);
    else
        host::send(e.object, e.selector, e.args);
}

// Every frame rendered is in the file by now: the batch is written out at a stop.
void report_stop(const Options& options, long long frames)
{
    const double seconds = static_cast<double>(frames) / options.rate;
    if (options.output.empty())
        std::fprintf(stderr, "hostrun: stopped at %.1f s\n", seconds);
    else
        std::fprintf(stderr, "hostrun: stopped at %.1f s; %s holds %.1f s\n", seconds,
                     options.output == "-" ? "standard output" : options.output.c_str(), seconds);
}

int console_errors()
{
    int count = 0;
    for (const host::ConsoleLine& line : host::console_lines())
        count += line.kind == host::ConsoleLine::Error;
    return count;
}

int run(int argc, char** argv)
{
    Options options;
    switch (parse_options(argc, argv, options))
    {
    case Parse::Help:
        print_usage(stdout);
        return 0;
    case Parse::Bad:
        return 2;
    case Parse::Taals:
        return print_taals(stdout) ? 0 : 1;
    case Parse::Run:
        break;
    }
    SoundOutput output(options.output);
    std::string text, reason;
    if (!read_patch_file(options.patch, text, reason))
    {
        std::fprintf(stderr, "%s:0: %s\n", options.patch.c_str(), reason.c_str());
        return 1;
    }

    std::vector<PatchLine> lines;
    int bad_line = 0;
    if (!read_patch_lines(text, lines, bad_line, reason))
    {
        std::fprintf(stderr, "%s:%d: %s\n", options.patch.c_str(), bad_line, reason.c_str());
        return 1;
    }

    if (options.seeded)
        platform::set_random_seed(options.seed);
    for (const std::string& dir : options.bundles)
        host::add_bundle_path(dir);
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    host::set_sample_rate(options.rate);
    host::set_print_timestamps(options.timestamps);
    host::set_patch_folder(patch_folder_of(options.patch));

    PatchBuilder builder(options);
    if (!builder.build(lines))
        return 1;
    if (options.print_patch)
        print_patch(stdout);

    std::size_t next = 0;
    while (next < builder.events.size() && builder.events[next].at_start)
        deliver(builder.events[next++]);
    host::run_scheduler();

    host::dsp_start(options.rate, options.vector);
    report_open_connections(builder.ids());
    report_status_into_dacs(builder.ids());
    const int channels = std::max(1, host::dac_channels());
    const long long total = std::llround(options.seconds * options.rate);
    const long n = options.vector;

    const bool writing = !options.output.empty();
    const StopSignals stop;
    if (!writing)
        std::fprintf(stderr, "hostrun: no -o FILE given: the render is not written\n");
    else if (!output.open(channels, static_cast<int>(options.rate)))
    {
        std::fprintf(stderr, "hostrun: %s\n", output.error().c_str());
        return 1;
    }

    const bool progress = options.seconds > 3.0 && ::isatty(2);
    // The frames go to the file a batch of many vectors at a time, interleaved
    // straight into the batch; without a file they are not gathered at all.
    const long batch_frames = std::max(n, 16384 / n * n);
    std::vector<float> batch(writing ? static_cast<std::size_t>(batch_frames * channels) : 0);
    long batched = 0;
    long long last_second = -1;
    FullScale full_scale;
    SilentRender silence;
    std::unique_ptr<MessageThreads> threads;
    if (options.threads > 0)
    {
        std::vector<long long> due;
        for (std::size_t i = next; i < builder.events.size(); ++i)
            due.push_back(builder.events[i].sample);
        threads.reset(new MessageThreads(options.threads, due,
                                         [&builder, next](std::size_t i)
                                         { deliver(builder.events[next + i]); }));
    }
    long long rendered = 0;
    for (long long first = 0; first < total && !StopSignals::caught(); first += n)
    {
        if (threads)
            threads->release(first);
        while (!threads && next < builder.events.size() && builder.events[next].sample <= first)
            deliver(builder.events[next++]);
        host::dsp_tick();
        const long count = static_cast<long>(std::min<long long>(n, total - first));
        for (int c = 0; c < channels; ++c)
            if (const float* v = host::dac_vector(c + 1))
            {
                full_scale.add(v, count);
                silence.add(v, count);
            }
        if (writing)
        {
            float* frames = batch.data() + static_cast<std::size_t>(batched * channels);
            for (int c = 0; c < channels; ++c)
            {
                const float* v = host::dac_vector(c + 1);
                for (long i = 0; i < count; ++i)
                    frames[static_cast<std::size_t>(i * channels + c)] = v ? v[i] : 0.0f;
            }
            batched += count;
            if (batched + n > batch_frames || first + count >= total)
            {
                if (!output.write(batch.data(), batched))
                {
                    std::fprintf(stderr, "%shostrun: %s\n", progress ? "\n" : "",
                                 output.error().c_str());
                    return 1;
                }
                batched = 0;
            }
        }
        rendered = first + count;
        if (!threads)
            host::run_scheduler();
        const long long second = (first + count) / static_cast<long long>(options.rate);
        if (progress && second != last_second)
        {
            last_second = second;
            std::fprintf(stderr, "\rhostrun: %lld / %.0f s", second, options.seconds);
        }
    }
    threads.reset();
    if (progress)
        std::fprintf(stderr, "\n");
    // A stop leaves the frames of the last batch still to write.
    if (writing && batched > 0 && !output.write(batch.data(), batched))
    {
        std::fprintf(stderr, "hostrun: %s\n", output.error().c_str());
        return 1;
    }
    if (writing && !output.close())
    {
        std::fprintf(stderr, "hostrun: %s\n", output.error().c_str());
        return 1;
    }
    if (const int signal = StopSignals::caught())
    {
        report_stop(options, rendered);
        return 128 + signal;
    }
    const bool clipped = full_scale.report();
    const bool silent = silence.report(builder.ids());
    const int errors = console_errors();
    std::fprintf(stderr, "hostrun: the patch produced %d console error%s\n", errors,
                 errors == 1 ? "" : "s");
    return options.strict && (errors > 0 || clipped || silent) ? 1 : 0;
}

// Standard output that lost what was written to it fails a run that went well.
int with_standard_output(int status)
{
    std::string problem;
    if (standard_output_written(problem))
        return status;
    std::fprintf(stderr, "hostrun: %s\n", problem.c_str());
    return status == 0 ? 1 : status;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        watch_standard_output();
        return with_standard_output(run(argc, argv));
    }
    catch (const std::bad_alloc&)
    {
        report_out_of_memory();
        return 1;
    }
}
