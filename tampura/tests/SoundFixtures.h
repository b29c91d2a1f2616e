// Small sounds for the tampura tests: 16-bit WAVE files in a temporary folder, and
// sample buffers built in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "toolkit/BufferAudio.h"

namespace tampuratest
{

// A folder of its own, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/tampura-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// sample(channel, frame) in -1 .. 1, written as 16-bit PCM at 44.1 kHz.
inline bool writeWave(const std::string& path, int frames, int channels,
                      const std::function<float(int, int)>& sample)
{
    std::vector<unsigned char> b;
    auto le = [&b](uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    };
    auto text = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    text("RIFF");
    le(36 + data, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(static_cast<uint32_t>(channels), 2);
    le(44100, 4);
    le(44100u * 2u * static_cast<uint32_t>(channels), 4);
    le(static_cast<uint32_t>(2 * channels), 2);
    le(16, 2);
    text("data");
    le(data, 4);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            le(static_cast<uint32_t>(static_cast<int16_t>(sample(c, f) * 32768.0f)), 2);
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool ok = fwrite(b.data(), 1, b.size(), out) == b.size();
    return fclose(out) == 0 && ok;
}

inline bool writeConstant(const std::string& path, int frames, float value)
{
    return writeWave(path, frames, 1, [value](int, int) { return value; });
}

// A loaded mono or stereo buffer at 44.1 kHz, filled by sample(channel, frame).
inline BufferAudio* makeBuffer(int frames, int channels,
                               const std::function<float(int, int)>& sample)
{
    auto* b = new BufferAudio("fixture", nullptr);
    b->setSize(channels, frames);
    b->allocate();
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            b->data[c * b->capacity + f] = sample(c, f);
    b->sampleRate = 44100.0f;
    b->loaded = true;
    return b;
}

// The console's error lines, in order.
inline std::vector<std::string> errorLines()
{
    std::vector<std::string> lines;
    for (const host::ConsoleLine& line : host::console_lines())
        if (line.kind == host::ConsoleLine::Error)
            lines.push_back(line.text);
    return lines;
}

} // namespace tampuratest
