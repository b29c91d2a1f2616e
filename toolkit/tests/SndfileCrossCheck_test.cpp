// The readers against files that libsndfile writes: every integer format loads to the
// samples that libsndfile itself reads back, and every other is refused by name.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "toolkit/AIFFReader_File.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/WAVEReader_File.h"
#include "gtest/gtest.h"
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

using testsupport::errorLines;
using testsupport::TempFile;

namespace
{

struct Format
{
    const char* name;
    int format;
    int channels;
    int rate;
    bool aiff;
    const char* refusal = nullptr; // the one console error, after the path, when refused
};

void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

class SndfileCrossCheck : public testing::TestWithParam<Format>
{
};

// Odd and longer than one read buffer, so that samples straddle its refills.
const int kFrames = 70001;

TEST_P(SndfileCrossCheck, LoadsTheSamplesLibsndfileReadsBack)
{
    const Format& f = GetParam();
    TempFile file(std::string(f.name) + (f.aiff ? ".aif" : ".wav"));

    SF_INFO info = {};
    info.samplerate = f.rate;
    info.channels = f.channels;
    info.format = f.format;
    ASSERT_TRUE(sf_format_check(&info));
    SNDFILE* out = sf_open(file.path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    std::vector<int> written(size_t(kFrames) * f.channels);
    uint32_t seed = 12345;
    for (size_t k = 0; k < written.size(); ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        written[k] = static_cast<int>(seed);
    }
    written[0] = INT32_MIN; // the extremes of every sample size
    written[1] = INT32_MAX;
    ASSERT_EQ(sf_writef_int(out, written.data(), kFrames), kFrames);
    sf_close(out);

    BufferAudio b("id", file.path.c_str());
    AUDIOReader& reader = f.aiff ? static_cast<AUDIOReader&>(AIFFReader_File::moduleReader())
                                 : WAVEReader_File::moduleReader();
    host::console_clear();
    const bool loaded = reader.open(file.path.c_str(), &b);
    if (f.refusal)
    {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(errorLines(),
                  std::vector<std::string>{"Can't read file or resource " + file.path + f.refusal});
        return;
    }
    ASSERT_TRUE(loaded);

    SF_INFO readInfo = {};
    SNDFILE* in = sf_open(file.path.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr);
    std::vector<float> expected(size_t(kFrames) * f.channels);
    ASSERT_EQ(sf_readf_float(in, expected.data(), kFrames), kFrames);
    sf_close(in);

    EXPECT_TRUE(b.loaded);
    EXPECT_EQ(b.channels, f.channels);
    EXPECT_EQ(b.sampleRate, float(f.rate));
    ASSERT_EQ(b.frames, kFrames);
    // Channels past the second are dropped.
    int differences = 0;
    for (int k = 0; k < kFrames; ++k)
        for (int c = 0; c < std::min(f.channels, 2); ++c)
            differences += b.data[c * b.capacity + k] != expected[size_t(k) * f.channels + c];
    EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SndfileCrossCheck,
    testing::Values(Format{"aiff16Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 44100, true},
                    Format{"aiff16Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000, true},
                    Format{"aiff24Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 22050, true},
                    Format{"aiff24Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 96000, true},
                    Format{"aifcLE16Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1,
                           44100, true},
                    Format{"aifcLE16Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE,
                           2, 44100, true},
                    Format{"aifcLE24Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 1,
                           32000, true},
                    Format{"aifcLE24Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE,
                           2, 44100, true},
                    Format{"wave16Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, false},
                    Format{"wave16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, false},
                    Format{"wave24Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 88200, false},
                    Format{"wave24Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, false},
                    Format{"wave16FourChannels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 48000, false},
                    Format{"wavex24Stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 48000, false},
                    Format{"wavex16FourChannels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 4, 44100,
                           false},
                    Format{"aiff16FourChannels", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 4, 44100, true},
                    Format{"waveFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, false,
                           " because WAVE format 0x0003 (floating point) is not integer PCM\n"},
                    Format{"wavexFloat", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 44100, false,
                           " because WAVE format 0xFFFE (extensible) of sub-format 0x0003 "
                           "(floating point) is not integer PCM\n"},
                    Format{"waveMuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, false,
                           " because WAVE format 0x0007 (mu-law) is not integer PCM\n"},
                    Format{"waveImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100, false,
                           " because WAVE format 0x0011 (IMA ADPCM) is not integer PCM\n"},
                    Format{"aifcIma4", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 2, 44100, true,
                           " because AIFC compression type 'ima4' (IMA ADPCM) is not integer PCM"},
                    Format{"aifcFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 44100, true,
                           " because AIFC compression type 'FL32' (32-bit floating point) is not "
                           "integer PCM"}),
    [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

} // namespace
