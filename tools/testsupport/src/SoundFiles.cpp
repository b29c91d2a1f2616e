#include "testsupport/SoundFiles.h"

#include <cmath>
#include <cstdint>

#include "sounds/SpcmiWriter.h"
#include "testsupport/Bytes.h"

namespace testsupport
{

namespace
{

int16_t pcm16(float v)
{
    const float scaled = v * 32768.0f;
    if (!(scaled > -32768.0f))
        return -32768;
    if (scaled > 32767.0f)
        return 32767;
    return static_cast<int16_t>(scaled);
}

} // namespace

bool writeWave(const std::string& path, int frames, int channels, const SampleFunction& sample,
               int rate)
{
    Bytes fmt;
    fmt.le16(1).le16(static_cast<unsigned>(channels)).le32(static_cast<uint32_t>(rate));
    fmt.le32(static_cast<uint32_t>(rate * 2 * channels)).le16(static_cast<unsigned>(2 * channels));
    fmt.le16(16);
    Bytes data;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            data.le16(static_cast<uint16_t>(pcm16(sample(c, f))));
    Bytes body;
    body.text("WAVE").append(chunk("fmt ", fmt, false)).append(chunk("data", data, false));
    return writeFile(path, chunk("RIFF", body, false));
}

bool writeAiff(const std::string& path, int frames, int channels, const SampleFunction& sample,
               int rate)
{
    Bytes comm;
    comm.be16(static_cast<unsigned>(channels)).be32(static_cast<uint32_t>(frames)).be16(16);
    comm.ext80(rate);
    Bytes ssnd;
    ssnd.be32(0).be32(0);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            ssnd.be16(static_cast<uint16_t>(pcm16(sample(c, f))));
    Bytes body;
    body.text("AIFF").append(chunk("COMM", comm, true)).append(chunk("SSND", ssnd, true));
    return writeFile(path, chunk("FORM", body, true));
}

bool writeSpcmi(const std::string& path, const std::vector<float>& left,
                const std::vector<float>& right, float rate)
{
    return sounds::writeSpcmi(path, "fixture", rate, left, right);
}

SampleFunction steady(float value)
{
    return [value](int, int) { return value; };
}

std::vector<float> constant(std::size_t n, float value)
{
    return std::vector<float>(n, value);
}

std::vector<float> ramp(std::size_t n)
{
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(i);
    return s;
}

} // namespace testsupport
