// The bank from several Java threads at once, each on the tracks of a loop of its own,
// while another sets the tracks' sample rate and the host's audio and scheduler
// threads run: each loop ends as its own operations alone leave it, and every message
// is a whole line. Run under ThreadSanitizer by make test-tsan.
#include <testsupport/Threads.h>

#include <functional>
#include <regex>
#include <vector>

#include "LooperFixture.h"
#include "looper/FadePerformer.h"
#include "looper/SignalBufferWriter.h"
#include "looper/TrackMixer.h"

using namespace looper_test;

namespace
{

const int kFrames = 256;
const int kRounds = 200;

// Track 0 of every loop: steps of 1/16, which the mix of a track with its own copy
// at level 0.5 gives back exactly.
float step(int frame)
{
    return static_cast<float>(frame % 16) / 16.0f;
}

TEST(BankThreads, ThreeLoopsAndTheSampleRateWorkedOnAtOnce)
{
    makeTracksAndSetUp({kFrames, 1});
    for (int loop = 0; loop < 3; ++loop)
    {
        std::vector<float> steps(kFrames);
        for (int f = 0; f < kFrames; ++f)
            steps[static_cast<std::size_t>(f)] = step(f);
        fill(buffer(loop, 0), steps);
        fill(buffer(loop, 3), 0.75f);
    }
    std::vector<float> signal(64, 0.25f), curve(kFrames, 1.0f);
    float* signals[1] = {signal.data()};
    const int lengths[1] = {64};

    std::vector<std::function<void()>> senders;
    for (int loop = 0; loop < 3; ++loop)
        senders.push_back(
            [&, loop]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    const int at = i % (kFrames - 64 + 1);
                    TrackMixer::copyFromTo(loop, 0, 1, kFrames);
                    TrackMixer::mixTracks(loop, 0, 1, 0.5f, kFrames, false);
                    SignalBufferWriter::mixToBuffer(0.0f, 1.0f, 1, signals, lengths, 0, 64, loop, 2,
                                                    at, 0, 0, 0, 0, 0);
                    FadePerformer::performFade(loop, 3, 1, 64, 0, at, curve.data(), kFrames);
                }
            });
    senders.push_back(
        []
        {
            for (int i = 0; i < kRounds; ++i)
                SignalBufferWriter::setSampleRate(i % 2 ? 48000.0f : 44100.0f);
        });

    host::set_console_echo({});
    host::dsp_start(44100, 64); // the clock moves, as the overdubs' time stamps read it
    const std::vector<std::string> lines =
        linesOf([&] { testsupport::playWhileSending(senders, [] { return true; }); });
    host::dsp_stop();

    for (int loop = 0; loop < 3; ++loop)
    {
        for (int f = 0; f < kFrames; ++f)
        {
            ASSERT_EQ(buffer(loop, 0)->b_samples[f], step(f)) << loop << " " << f;
            ASSERT_EQ(buffer(loop, 1)->b_samples[f], step(f)) << loop << " " << f;
            ASSERT_EQ(buffer(loop, 2)->b_samples[f], 0.25f) << loop << " " << f;
            ASSERT_EQ(buffer(loop, 3)->b_samples[f], 0.75f) << loop << " " << f;
        }
        for (int track = 0; track < 10; ++track)
            EXPECT_EQ(buffer(loop, track)->b_sr, 48000.0f);
    }
    const std::regex whole("Mix 2 tracks in loop [0-2]\\[0->1\\], length=256, level=0\\.500000|"
                           "SignalBufferWriter sampleRate=4[48][01]00\\.000000|"
                           "Sample rate changed for Vindrasol buffers:4[48][01]00\\.000000");
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(3 * kRounds + 2 * kRounds));
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

} // namespace
