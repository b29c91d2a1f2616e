#include "Options.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "SoundOutput.h"

namespace
{

struct OptionSpec
{
    const char* name;
    const char* alias;   // another spelling, or null
    const char* value;   // what follows the option, or null for a switch
    const char* allowed; // what the value may be, for the line that refuses one
    const char* help;
    // Takes the value (null for a switch); false when it is not allowed.
    bool (*take)(Options& o, const char* value);
};

bool take_output(Options& o, const char* value)
{
    int format;
    if (std::strcmp(value, "-") != 0 && !sound_format_for(value, format))
        return false;
    o.output = value;
    return true;
}

bool take_seconds(Options& o, const char* value)
{
    o.seconds_given = value;
    return parse_number(value, o.seconds) && o.seconds >= 0.0;
}

bool take_rate(Options& o, const char* value)
{
    long rate;
    if (!parse_whole(value, rate) || rate < 1000 || rate > 768000)
        return false;
    o.rate = static_cast<double>(rate);
    return true;
}

// The players count a vector's samples in 16 bits.
bool take_vector(Options& o, const char* value)
{
    long n;
    if (!parse_whole(value, n) || n < 1 || n > 32767)
        return false;
    o.vector = n;
    return true;
}

bool take_seed(Options& o, const char* value)
{
    double d;
    if (!parse_number(value, d) || d != std::floor(d) || d < 0.0 || d > 4294967295.0)
        return false;
    o.seed = static_cast<unsigned>(d);
    o.seeded = true;
    return true;
}

bool take_threads(Options& o, const char* value)
{
    long n;
    if (!parse_whole(value, n) || n < 1 || n > 64)
        return false;
    o.threads = static_cast<int>(n);
    return true;
}

bool take_bundles(Options& o, const char* value)
{
    struct stat info;
    if (::stat(value, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    o.bundles.push_back(value);
    return true;
}

bool take_timestamps(Options& o, const char*)
{
    o.timestamps = true;
    return true;
}

bool take_strict(Options& o, const char*)
{
    o.strict = true;
    return true;
}

bool take_print_patch(Options& o, const char*)
{
    o.print_patch = true;
    return true;
}

bool take_help(Options& o, const char*)
{
    o.help = true;
    return true;
}

bool take_taals(Options& o, const char*)
{
    o.taals = true;
    return true;
}

const OptionSpec kOptions[] = {
    {"-o", nullptr, "FILE", "a file ending in .wav, .aif, .aiff or .flac, or - for standard output",
     "write the render to FILE, its type by its ending: .wav 32-bit float,\n"
     ".aif and .aiff 24-bit, .flac 24-bit; - writes WAV to standard output\n"
     "(print then writes to standard error). Without -o nothing is written.",
     take_output},
    {"-t", nullptr, "SECONDS", "a number of seconds, 0 or more", "how long to render (default 10)",
     take_seconds},
    {"-r", nullptr, "RATE", "a whole number from 1000 to 768000",
     "the sample rate in Hz (default 44100)", take_rate},
    {"-n", nullptr, "VECTOR", "a whole number from 1 to 32767",
     "samples per signal vector (default 64)", take_vector},
    {"--seed", nullptr, "N", "a whole number from 0 to 4294967295",
     "seed the plug-ins' random sources with N, so that the same render can be made\n"
     "again byte for byte (default: seeded from the clock)",
     take_seed},
    {"--timestamps", nullptr, nullptr, nullptr,
     "print puts \"@N \" before each line, N the vectors run so far", take_timestamps},
    {"--strict", nullptr, nullptr, nullptr,
     "exit with status 1 when the patch produced any console error, a sample\n"
     "beyond full scale or nothing but zeros",
     take_strict},
    {"--print-patch", nullptr, nullptr, nullptr,
     "print the patch once it is built, boxes that objects made in it included\n"
     "(a stored patch's), to standard output",
     take_print_patch},
    {"--threads", nullptr, "N", "a whole number from 1 to 64",
     "play as a live host does: the timed messages go out from N message threads\n"
     "while vectors render, and the scheduler runs on a thread of its own; messages\n"
     "due at the same vector may then arrive in any order (default: all on one thread)",
     take_threads},
    {"--bundles", nullptr, "DIR", "a folder that exists",
     "look for plug-in bundles in DIR too (repeatable)", take_bundles},
    {"--taals", nullptr, nullptr, nullptr,
     "list the taals rk~ ships, each with its beats, its st argument and the spg\n"
     "programs of its phrases, and exit",
     take_taals},
    {"--help", "-h", nullptr, nullptr, "print this help and exit", take_help},
};

const OptionSpec* find_option(const char* arg)
{
    for (const OptionSpec& spec : kOptions)
        if (std::strcmp(arg, spec.name) == 0 || (spec.alias && std::strcmp(arg, spec.alias) == 0))
            return &spec;
    return nullptr;
}

Parse refuse(const std::string& reason)
{
    std::fprintf(stderr, "hostrun: %s\n", reason.c_str());
    return Parse::Bad;
}

std::string given(const char* option, const std::string& value, const char* allowed)
{
    return std::string(option) + " was given " + value + "; it takes " + allowed;
}

} // namespace

bool parse_number(const std::string& text, double& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail() && in.eof() && std::isfinite(out);
}

bool parse_whole(const std::string& text, long& out)
{
    double d;
    if (!parse_number(text, d) || d != std::floor(d) || std::fabs(d) > 2147483647.0)
        return false;
    out = static_cast<long>(d);
    return true;
}

Parse parse_options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const OptionSpec* spec = find_option(arg);
        if (spec == nullptr)
        {
            if (arg[0] == '-' && arg[1] != '\0')
                return refuse(std::string("unknown option ") + arg +
                              "; hostrun --help lists the options");
            if (!o.patch.empty())
                return refuse("two patches given, " + o.patch + " and " + arg +
                              "; hostrun plays one");
            o.patch = arg;
            continue;
        }
        const char* value = nullptr;
        if (spec->value)
        {
            if (i + 1 >= argc)
                return refuse(given(arg, std::string("no ") + spec->value, spec->allowed));
            value = argv[++i];
        }
        if (!spec->take(o, value))
            return refuse(given(arg, value, spec->allowed));
    }
    if (o.help)
        return Parse::Help;
    if (o.taals)
        return Parse::Taals;
    if (o.patch.empty())
        return refuse("no patch given; hostrun --help shows how to play one");
    if (!(o.seconds * o.rate < kMostFrames))
    {
        char allowed[96];
        std::snprintf(allowed, sizeof allowed, "a number of seconds from 0 to %g at %g Hz",
                      kMostFrames / o.rate, o.rate);
        return refuse(given("-t", o.seconds_given, allowed));
    }
    return Parse::Run;
}

void print_usage(std::FILE* out)
{
    std::fprintf(out, "usage: hostrun PATCH [OPTION]...\n\n"
                      "Plays PATCH offline and writes what its dac~ objects play to a sound file.\n"
                      "\nOptions:\n");
    for (const OptionSpec& spec : kOptions)
    {
        std::string head = spec.name;
        if (spec.alias)
            head += std::string(", ") + spec.alias;
        if (spec.value)
            head += std::string(" ") + spec.value;
        std::fprintf(out, "  %s\n", head.c_str());
        std::istringstream help(spec.help);
        for (std::string line; std::getline(help, line);)
            std::fprintf(out, "      %s\n", line.c_str());
    }
    std::fprintf(
        out, "\nA patch file holds one directive a line; # starts a comment, and a token in\n"
             "double quotes may hold blanks:\n"
             "  object ID CLASS [ARG...]        make an object\n"
             "  connect ID OUTLET ID INLET      outlets and inlets counted from 0, left to right\n"
             "  send TIME ID MESSAGE [ARG...]   send a message at TIME seconds\n"
             "  mute TIME ID 1|0                mute (silence) or unmute an object\n"
             "Messages at time 0 arrive before signal processing starts; later ones before the\n"
             "first vector that starts at or after their time. A message that starts with a\n"
             "number is an int, a float or a list.\n"
             "\nBuilt-in classes, besides the plug-ins of build/bundles and of --bundles:\n"
             "  dac~ [CHANNEL...]               the output: one inlet per channel, numbered\n"
             "                                  from 1 (default 1 2); the file has as many\n"
             "                                  channels as the highest one\n"
             "  sink~                           takes a signal and discards it, for outlets a\n"
             "                                  plug-in wants connected\n"
             "  print [NAME]                    prints each message as NAME: selector args\n"
             "  buffer~ NAME [MS [CHANNELS]]    a named sample buffer\n"
             "\nA relative sound-file path is looked for beside the patch, then in the\n"
             "current folder.\n"
             "\nThe host console goes to standard error as \"post: TEXT\" and \"error: TEXT\".\n"
             "When signal processing starts the runner names each object that plays nothing\n"
             "for want of a connection; at the end it says how many samples went beyond\n"
             "full scale, if any did, whether the render was silent, with the objects that\n"
             "stayed silent and why, and how many console errors the patch produced.\n"
             "\nExit status: 0 rendered; 1 the patch could not run, the file could not be\n"
             "written, what went to standard output could not all be written there, or\n"
             "--strict and a console error, a sample beyond full scale or a silent render;\n"
             "2 a bad command line; 128 and the signal's number when stopped by SIGINT,\n"
             "SIGTERM, SIGHUP or SIGPIPE, the file closed with what was rendered.\n");
}
