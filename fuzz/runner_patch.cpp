// Any text as a patch file, taken the whole way the runner takes it: split into lines,
// built (objects of every plug-in, connections, timed sends and mutes), then played for
// a few vectors with its messages and mutes delivered as they fall due. Every sample
// the dac~ objects receive must be finite. Then every object is freed.
//
// The runner's builder lives in its main source: it is compiled in here, its main
// renamed, so that this target takes the very code hostrun runs.
#define main hostrun_main
#include "main.cpp"
#undef main

#include <cstddef>
#include <cstdint>

#include "support/Check.h"
#include "support/Console.h"

namespace
{

const long kVector = 64;
const int kVectors = 8;

Options fuzzOptions()
{
    Options o;
    o.patch = "fuzz.patch";
    o.seconds = kVectors * kVector / o.rate;
    return o;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStandardError();
    fuzzsupport::quietStandardOutput();
    fuzzsupport::quietConsole();
    host::add_bundle_path(FUZZ_BUNDLES_DIR);
    host::set_sample_rate(44100.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PatchLine> lines;
    int bad_line = 0;
    std::string reason;
    if (!read_patch_lines(std::string(reinterpret_cast<const char*>(data), size), lines, bad_line,
                          reason))
        return 0;
    static const Options options = fuzzOptions();
    PatchBuilder builder(options);
    if (builder.build(lines))
    {
        std::size_t next = 0;
        while (next < builder.events.size() && builder.events[next].at_start)
            deliver(builder.events[next++]);
        host::run_scheduler();
        host::dsp_start(options.rate, kVector);
        for (long long first = 0; first < kVectors * kVector; first += kVector)
        {
            while (next < builder.events.size() && builder.events[next].sample <= first)
                deliver(builder.events[next++]);
            host::dsp_tick();
            for (int c = 1; c <= host::dac_channels(); ++c)
                if (const float* v = host::dac_vector(c))
                    for (long i = 0; i < kVector; ++i)
                        FUZZ_CHECK(std::isfinite(v[i]));
            host::run_scheduler();
        }
        host::dsp_stop();
    }
    for (const auto& made : builder.made())
        host::free_object(made.second);
    host::run_scheduler();
    host::outlet_log_clear();
    fuzzsupport::clearConsole();
    return 0;
}
