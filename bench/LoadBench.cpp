// Loading stereo files of 10 seconds and of 10 minutes, 16- and 24-bit, WAVE and
// AIFF, through the module's readers into a fresh sample buffer each time. The
// files are written first, so they are read from the page cache.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

} // namespace

void loadBench(Summary& summary)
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
    rmdir(folder);
    summary.atMost("a 10-second stereo file loads (16- and 24-bit)", worst[0], 5, "ms");
    summary.atMost("a 10-minute stereo file loads (16- and 24-bit)", worst[1], 150, "ms");
}

} // namespace bench
