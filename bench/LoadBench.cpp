// Loading stereo files of 10 seconds and of 10 minutes, 16- and 24-bit, WAVE and
// AIFF, through the module's readers into a fresh sample buffer each time. The
// files are written first, so they are read from the page cache. Then the demo's
// loading, by instruction count, here and at the base.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Harness.h"
#include "toolkit/AIFFReader_File.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/WAVEReader_File.h"

namespace bench
{
namespace
{

struct File
{
    std::string path;
    bool aiff;
    int bits;
    int seconds;
};

bool write(const File& f)
{
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = (f.aiff ? SF_FORMAT_AIFF : SF_FORMAT_WAV) |
                  (f.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    SNDFILE* file = sf_open(f.path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<int> block(2 * 44100);
    uint32_t seed = 1;
    bool ok = true;
    for (int s = 0; s < f.seconds && ok; ++s)
    {
        for (int& v : block)
        {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<int>(seed & 0xffffff00u);
        }
        ok = sf_writef_int(file, block.data(), 44100) == 44100;
    }
    return sf_close(file) == 0 && ok;
}

Case loadCase(const File& f)
{
    Case c;
    c.name = std::string(f.aiff ? "AIFF" : "WAVE") + " " + std::to_string(f.bits) + "-bit";
    c.run = [f](long count)
    {
        const double start = now();
        for (long k = 0; k < count; ++k)
        {
            BufferAudio b("bench", f.path.c_str());
            const bool ok = f.aiff ? AIFFReader_File::moduleReader().open(f.path.c_str(), &b)
                                   : WAVEReader_File::moduleReader().open(f.path.c_str(), &b);
            if (!ok || b.frames != 44100 * f.seconds)
            {
                std::fprintf(stderr, "bench: %s did not load\n", f.path.c_str());
                return Timed{0.0, 0.0};
            }
        }
        return Timed{now() - start, double(count)};
    };
    return c;
}

// The instructions hostrun spends loading the demo (its bundles, sounds and taal book:
// a render of no time), counted by valgrind's callgrind, which the machine's load does
// not move; 0 when it cannot be counted.
double demoLoadInstructions(const std::string& hostrun, const std::string& folder)
{
    const std::string log = folder + "/callgrind.log";
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + folder +
                                "/callgrind.out " + hostrun + " " VINDRASOL_DEMO_PATCH " -t 0 -o " +
                                folder + "/demo.wav >/dev/null 2>" + log;
    double count = 0.0;
    if (std::system(command.c_str()) == 0)
        if (std::FILE* in = std::fopen(log.c_str(), "r"))
        {
            char line[256];
            while (std::fgets(line, sizeof line, in))
                if (const char* at = std::strstr(line, "Collected : "))
                    count = std::strtod(at + 12, nullptr);
            std::fclose(in);
        }
    for (const char* f : {"/callgrind.log", "/callgrind.out", "/demo.wav"})
        unlink((folder + f).c_str());
    return count;
}

void demoLoadBench(Summary& summary, const std::string& base, const std::string& folder)
{
    const double here = demoLoadInstructions(VINDRASOL_HOSTRUN, folder);
    const std::string baseHostrun = base.empty() ? "" : base + "/host/runner/hostrun";
    const double atBase = !base.empty() && access(baseHostrun.c_str(), X_OK) == 0
                              ? demoLoadInstructions(baseHostrun, folder)
                              : 0.0;
    if (here <= 0.0)
    {
        std::fprintf(stderr, "bench: valgrind could not count the demo's loading\n");
        return;
    }
    std::printf("\nloading the demo (hostrun -t 0 under callgrind): %.1f million instructions",
                here / 1e6);
    if (atBase > 0.0)
        std::printf(", at the base %.1f million", atBase / 1e6);
    std::printf("\n");
    summary.note("instructions to load the demo", here / 1e6, "M");
    // Shown, not judged: the base reads other sounds (fewer tabla strokes) and measures no
    // peak, so the ratio says what the demo's loading grew by, not how fast a load is.
    if (atBase > 0.0)
        summary.note("the demo's loading by instructions, of the base's", here / atBase, "x");
}

} // namespace

void loadBench(Summary& summary, const std::string& base)
{
    char folder[] = "/tmp/vindrasol-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        std::fprintf(stderr, "bench: no temporary folder for the sound files\n");
        return;
    }
    std::printf("\nloading stereo files (from the page cache), ms a load, median\n");
    double worst[2] = {0.0, 0.0}; // 10 seconds, 10 minutes
    for (int seconds : {10, 600})
    {
        std::vector<File> files;
        for (bool aiff : {false, true})
            for (int bits : {16, 24})
                files.push_back({std::string(folder) + "/" + std::to_string(seconds) + "s" +
                                     std::to_string(bits) + (aiff ? ".aif" : ".wav"),
                                 aiff, bits, seconds});
        std::vector<Case> cases;
        for (const File& f : files)
        {
            if (!write(f))
            {
                std::fprintf(stderr, "bench: could not write %s\n", f.path.c_str());
                return;
            }
            cases.push_back(loadCase(f));
        }
        std::vector<Case*> group;
        for (Case& c : cases)
            group.push_back(&c);
        interleave(group, seconds > 10 ? 5 : 11, seconds > 10 ? 0.0 : 0.02);
        for (const Case& c : cases)
        {
            const double ms = c.median() * 1e3;
            std::printf("%-14s %4d s %10.2f\n", c.name.c_str(), seconds, ms);
            worst[seconds > 10] = std::max(worst[seconds > 10], ms);
        }
        for (const File& f : files)
            unlink(f.path.c_str());
    }
    summary.atMost("a 10-second stereo file loads (16- and 24-bit)", worst[0], 5, "ms");
    summary.atMost("a 10-minute stereo file loads (16- and 24-bit)", worst[1], 150, "ms");
    demoLoadBench(summary, base, folder);
    rmdir(folder);
}

} // namespace bench
