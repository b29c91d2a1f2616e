// hostrun: plays a patch offline and writes what its dac~ objects play to a WAV file.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PatchFile.h"
#include "PrintPatch.h"
#include "host/runtime.h"
#include "host/signals.h"

namespace
{

struct Options
{
    std::string patch;
    std::string output;
    double seconds = 10.0;
    double rate = 44100.0;
    long vector = 64;
    bool timestamps = false;
    bool print_patch = false;
    std::vector<std::string> bundles;
};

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

void usage()
{
    std::fprintf(stderr, "usage: hostrun PATCH [-o FILE.wav] [-t SECONDS] [-r RATE] [-n VECTOR] "
                         "[--timestamps] [--print-patch] [--bundles DIR]...\n");
}

bool number(const std::string& text, double& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail() && in.eof() && std::isfinite(out);
}

bool whole(const std::string& text, long& out)
{
    double d;
    if (!number(text, d) || d != std::floor(d) || std::fabs(d) > 2147483647.0)
        return false;
    out = static_cast<long>(d);
    return true;
}

bool parse_options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        long n;
        if (a == "-o" && more)
            o.output = argv[++i];
        else if (a == "-t" && more && number(argv[i + 1], o.seconds) && o.seconds >= 0)
            ++i;
        else if (a == "-r" && more && number(argv[i + 1], o.rate) && o.rate > 0)
            ++i;
        else if (a == "-n" && more && whole(argv[i + 1], n) && n > 0)
        {
            o.vector = n;
            ++i;
        }
        else if (a == "--timestamps")
            o.timestamps = true;
        else if (a == "--print-patch")
            o.print_patch = true;
        else if (a == "--bundles" && more)
            o.bundles.push_back(argv[++i]);
        else if (o.patch.empty() && !a.empty() && a[0] != '-')
            o.patch = a;
        else
            return false;
    }
    return !o.patch.empty();
}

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
                if (!whole(t[2].text, outlet) || !whole(t[4].text, inlet))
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
                if (!number(t[1].text, time) || time < 0)
                    return fail("bad time " + t[1].text);
                t_object* x = object(t[2].text);
                if (!x)
                    return fail("unknown object id " + t[2].text);
                if (mute && (!whole(t[3].text, flag) || (flag != 0 && flag != 1)))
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

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse_options(argc, argv, options))
    {
        usage();
        return 2;
    }
    std::ifstream in(options.patch);
    if (!in)
    {
        std::fprintf(stderr, "%s:0: file missing or unreadable\n", options.patch.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<PatchLine> lines;
    int bad_line = 0;
    std::string reason;
    if (!read_patch_lines(text.str(), lines, bad_line, reason))
    {
        std::fprintf(stderr, "%s:%d: %s\n", options.patch.c_str(), bad_line, reason.c_str());
        return 1;
    }

    for (const std::string& dir : options.bundles)
        host::add_bundle_path(dir);
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    host::set_sample_rate(options.rate);
    host::set_print_timestamps(options.timestamps);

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
    const int channels = std::max(1, host::dac_channels());
    const long long total = std::llround(options.seconds * options.rate);
    const long n = options.vector;

    SNDFILE* file = nullptr;
    if (!options.output.empty())
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(std::lround(options.rate));
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        file = sf_open(options.output.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
        {
            std::fprintf(stderr, "hostrun: cannot write %s: %s\n", options.output.c_str(),
                         sf_strerror(nullptr));
            return 1;
        }
    }

    const bool progress = options.seconds > 3.0 && ::isatty(2);
    std::vector<float> frames(static_cast<std::size_t>(n * channels));
    long long last_second = -1;
    for (long long first = 0; first < total; first += n)
    {
        while (next < builder.events.size() && builder.events[next].sample <= first)
            deliver(builder.events[next++]);
        host::dsp_tick();
        const long count = static_cast<long>(std::min<long long>(n, total - first));
        for (int c = 0; c < channels; ++c)
        {
            const float* v = host::dac_vector(c + 1);
            for (long i = 0; i < count; ++i)
                frames[static_cast<std::size_t>(i * channels + c)] = v ? v[i] : 0.0f;
        }
        if (file && sf_writef_float(file, frames.data(), count) != count)
        {
            std::fprintf(stderr, "%shostrun: cannot write %s: %s\n", progress ? "\n" : "",
                         options.output.c_str(), sf_strerror(file));
            sf_close(file);
            return 1;
        }
        host::run_scheduler();
        const long long second = (first + count) / static_cast<long long>(options.rate);
        if (progress && second != last_second)
        {
            last_second = second;
            std::fprintf(stderr, "\rhostrun: %lld / %.0f s", second, options.seconds);
        }
    }
    if (progress)
        std::fprintf(stderr, "\n");
    if (file && sf_close(file) != 0)
    {
        std::fprintf(stderr, "hostrun: cannot write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
