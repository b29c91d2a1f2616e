// fuzz-seeds KIND FOLDER: writes the first inputs of a sound file fuzz target, small
// files of each layout the readers take and a few they refuse. KIND is aiff, wave or
// spcmi. libsndfile writes the AIFF and WAVE files as other programs would.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sounds/SpcmiWriter.h"
#include <testsupport/Bytes.h>
#include <testsupport/SoundFiles.h>

namespace
{

// A few frames: the fuzzer spends its time on the headers, not on the samples.
const int kFrames = 24;

float tone(int channel, int frame)
{
    return 0.8f * std::sin(0.3f * static_cast<float>(frame) + static_cast<float>(channel));
}

bool writeWithSndfile(const std::string& path, int format, int channels, int rate = 44100)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "fuzz-seeds: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<float> frames(static_cast<size_t>(kFrames * channels));
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
            frames[static_cast<size_t>(f * channels + c)] = tone(c, f);
    const bool ok = sf_writef_float(file, frames.data(), kFrames) == kFrames;
    return sf_close(file) == 0 && ok;
}

bool aiffSeeds(const std::string& dir)
{
    const int aiff = SF_FORMAT_AIFF;
    return writeWithSndfile(dir + "/mono16.aif", aiff | SF_FORMAT_PCM_16, 1) &&
           writeWithSndfile(dir + "/stereo24.aif", aiff | SF_FORMAT_PCM_24, 2, 48000) &&
           writeWithSndfile(dir + "/sowt16.aifc", aiff | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2) &&
           writeWithSndfile(dir + "/three16.aif", aiff | SF_FORMAT_PCM_16, 3, 22050) &&
           writeWithSndfile(dir + "/float.aifc", aiff | SF_FORMAT_FLOAT, 1) &&
           testsupport::writeAiff(dir + "/plain.aif", kFrames, 1, tone);
}

bool waveSeeds(const std::string& dir)
{
    const int wav = SF_FORMAT_WAV;
    return writeWithSndfile(dir + "/mono16.wav", wav | SF_FORMAT_PCM_16, 1) &&
           writeWithSndfile(dir + "/stereo24.wav", wav | SF_FORMAT_PCM_24, 2, 48000) &&
           writeWithSndfile(dir + "/extensible16.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2) &&
           writeWithSndfile(dir + "/three16.wav", wav | SF_FORMAT_PCM_16, 3, 22050) &&
           writeWithSndfile(dir + "/float.wav", wav | SF_FORMAT_FLOAT, 1) &&
           testsupport::writeWave(dir + "/plain.wav", kFrames, 1, tone);
}

// A header line and the frames after it, of 2 or 3 bytes a sample.
bool spcmiInteger(const std::string& path, int channels, int bytesPerSample)
{
    char header[128];
    const int length = std::snprintf(header, sizeof header,
                                     "ver=1,ch=%d,bps=%d,sr=44100,frames=%d,dataStart=64,"
                                     "name=seed\n",
                                     channels, bytesPerSample, kFrames);
    testsupport::Bytes bytes;
    bytes.text(std::string(header, static_cast<size_t>(length)));
    while (bytes.size() < 64)
        bytes.u8(' ');
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const auto v = static_cast<int32_t>(tone(c, f) * 8388607.0f);
            if (bytesPerSample == 2)
                bytes.le16(static_cast<unsigned>(v >> 8) & 0xFFFFu);
            else
                bytes.le24(static_cast<unsigned>(v) & 0xFFFFFFu);
        }
    return testsupport::writeFile(path, bytes);
}

bool spcmiSeeds(const std::string& dir)
{
    std::vector<float> left(kFrames), right(kFrames);
    for (int f = 0; f < kFrames; ++f)
    {
        left[static_cast<size_t>(f)] = tone(0, f);
        right[static_cast<size_t>(f)] = tone(1, f);
    }
    return sounds::writeSpcmi(dir + "/mono32.spcmi", "mono", 44100.0f, left) &&
           sounds::writeSpcmi(dir + "/stereo32.spcmi", "stereo", 48000.0f, left, right) &&
           spcmiInteger(dir + "/mono16.spcmi", 1, 2) && spcmiInteger(dir + "/stereo24.spcmi", 2, 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: fuzz-seeds aiff|wave|spcmi FOLDER\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string dir = argv[2];
    bool ok = false;
    if (kind == "aiff")
        ok = aiffSeeds(dir);
    else if (kind == "wave")
        ok = waveSeeds(dir);
    else if (kind == "spcmi")
        ok = spcmiSeeds(dir);
    else
        std::fprintf(stderr, "fuzz-seeds: unknown kind %s\n", kind.c_str());
    return ok ? 0 : 1;
}
