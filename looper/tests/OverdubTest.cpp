/*
 * Checks how blocks of signal are overdubbed into track buffers and how a gain curve fades a
 * stretch of a track. A test makes the tracks, sets the library up over them, fills a buffer with
 * known values, runs a call and compares the samples left behind. The overdub tests go through
 * Block, whose mix() hands its fields to SignalBufferWriter::mixToBuffer and returns the printed
 * lines; the fade tests call FadePerformer::performFade directly. Steps within a test share the
 * buffers, so a step sees what the one before it wrote unless the track is refilled.
 */
#include <cmath>

#include "LooperFixture.h"
#include "looper/FadePerformer.h"
#include "looper/SignalBufferWriter.h"

using namespace looper_test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace
{

// One overdub call with its signals as vectors.
struct Block
{
    // Share of the old sample that stays on frames without a fade; gain scales the incoming
    // signal. The defaults keep the track whole and add the signal at full strength.
    float keep = 1.0f;
    float gain = 1.0f;
    std::vector<std::vector<float>> signals;
    // First sample read from the signals, whereas bufferPos is the first frame written in the
    // track.
    int srcOffset = 0;
    int count = 0;
    int loop = 0;
    int track = 0;
    int bufferPos = 0;
    // 0 overdubs plainly, 1 fades the signal in, and 2 or -1 fades it out.
    int fadeMode = 0;
    int fadeLength = 0;
    int fadeGuard = 0;
    int fadePos = 0;
    int fadeEnd = 0;

    // Builds the parallel arrays of pointers and lengths that the call takes. The pointers refer
    // straight into signals, so they hold only while those vectors are not resized.
    std::vector<std::string> mix()
    {
        std::vector<float*> arrays;
        std::vector<int> lengths;
        for (auto& s : signals)
        {
            arrays.push_back(s.data());
            lengths.push_back(static_cast<int>(s.size()));
        }
        return linesOf(
            [&]
            {
                SignalBufferWriter::mixToBuffer(keep, gain, static_cast<int>(signals.size()),
                                                arrays.data(), lengths.data(), srcOffset, count,
                                                loop, track, bufferPos, fadeMode, fadeLength,
                                                fadeGuard, fadePos, fadeEnd);
            });
    }
};

} // namespace

TEST(Overdub, PlainOverdubKeepsAShareAndAddsTheSignal)
{
    makeTracksAndSetUp({6, 1}, {{"deuxa", {4, 2}}});
    fill(buffer(0, 0), 0.5f);
    Block add;
    // The 9.0 at either end lies outside the three samples read from offset 1, so a wrong offset
    // or count would show at once in the track.
    add.signals = {{9.0f, 0.25f, 0.5f, 0.75f, 9.0f}};
    add.srcOffset = 1;
    add.count = 3;
    add.bufferPos = 2;
    EXPECT_THAT(add.mix(), IsEmpty());
    EXPECT_THAT(samples(buffer(0, 0)), ElementsAre(0.5f, 0.5f, 0.75f, 1.0f, 1.25f, 0.5f));

    // Runs over the result of the first mix. With keep 0 the old content goes: sample 2 held 0.75
    // and becomes 0.5 * 0.75 = 0.375, while samples 3 to 5 stay.
    Block replace = add;
    replace.keep = 0.0f;
    replace.gain = 0.5f;
    replace.bufferPos = 0;
    replace.mix();
    EXPECT_THAT(samples(buffer(0, 0)), ElementsAre(0.125f, 0.25f, 0.375f, 1.0f, 1.25f, 0.5f));

    // Two signals interleave into a two-channel track.
    fill(buffer(0, 1), 1.0f);
    Block stereo;
    stereo.keep = 0.5f;
    stereo.signals = {{0.25f, 0.5f}, {-0.25f, -0.5f}};
    stereo.count = 2;
    stereo.track = 1;
    // Counts frames, so writing starts at sample 2 of this two-channel track. The first frame
    // becomes 0.5 * 1 + 0.25 = 0.75 and 0.5 * 1 - 0.25 = 0.25.
    stereo.bufferPos = 1;
    stereo.mix();
    EXPECT_THAT(samples(buffer(0, 1)),
                ElementsAre(1.0f, 1.0f, 0.75f, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f));
}

TEST(Overdub, FadeWeightsTheHeadOfTheBlock)
{
    makeTracksAndSetUp({6, 1}, {{"troisc", {5, 2}}});
    struct Case
    {
        const char* name;
        int fadeMode, fadeGuard;
        float signal;
        std::vector<float> expected;
    };
    // Track 1.0, fade of 4 frames from position 0 to 3, keep 0.5 on plain frames.
    const Case cases[] = {
        {"in", 1, 0, 0.0f, {0.75f, 0.5f, 0.25f, 0.0f, 0.5f, 0.5f}},
        {"in, guard 4", 1, 4, 0.0f, {0.75f, 0.5f, 0.25f, 0.5f, 0.5f, 0.5f}},
        {"out", 2, 0, 0.0f, {0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f}},
        {"out, mode -1", -1, 0, 0.0f, {0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f}},
        {"in with signal", 1, 0, 0.5f, {0.875f, 0.75f, 0.625f, 0.5f, 1.0f, 1.0f}},
        {"guard beyond the block", 1, 7, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        fill(buffer(2, 0), 1.0f);
        Block b;
        b.keep = 0.5f;
        b.signals = {std::vector<float>(6, c.signal)};
        b.count = 6;
        b.loop = 2;
        b.fadeMode = c.fadeMode;
        b.fadeLength = 4;
        b.fadeGuard = c.fadeGuard;
        b.fadeEnd = 3;
        EXPECT_THAT(b.mix(), IsEmpty());
        EXPECT_THAT(samples(buffer(2, 0)), ElementsAreArray(c.expected)) << c.name;
    }

    // Two signals from fade position 2, into frame 1 from signal sample 1.
    fill(buffer(2, 2), 1.0f);
    Block stereo;
    stereo.keep = 0.5f;
    stereo.signals = {{9.0f, 0.0f, 0.0f, 0.0f}, {9.0f, 0.5f, 0.5f, 0.5f}};
    stereo.srcOffset = 1;
    stereo.count = 3;
    stereo.loop = 2;
    stereo.track = 2;
    stereo.bufferPos = 1;
    stereo.fadeMode = 1;
    stereo.fadeLength = 4;
    // Resuming at position 2 gives the first frame w = 3/4, hence 0.25 and 0.25 + 0.5 * 0.75 =
    // 0.625. The second frame has w = 1, and the third lies past fadeEnd and is mixed plainly.
    stereo.fadePos = 2;
    stereo.fadeEnd = 3;
    stereo.mix();
    EXPECT_THAT(samples(buffer(2, 2)),
                ElementsAre(1.0f, 1.0f, 0.25f, 0.625f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f));
}

TEST(Overdub, FadeWeightsAreSinglePrecisionInTheirOrder)
{
    // Gain 0.9 over 7 frames: another order of operations, or double precision, moves
    // some weights by an ulp.
    makeTracksAndSetUp({7, 1});
    for (int mode : {1, 2})
    {
        fill(buffer(0, 0), 1.0f);
        Block b;
        b.keep = 0.0f;
        b.gain = 0.9f;
        // A silent signal over a track of 1.0 leaves exactly 1 - w, so the stored sample shows the
        // weight itself.
        b.signals = {std::vector<float>(7, 0.0f)};
        b.count = 7;
        b.fadeMode = mode;
        b.fadeLength = 7;
        b.fadeEnd = 6;
        b.mix();
        for (int i = 0; i < 7; ++i)
        {
            const float q = static_cast<float>(i + 1) / 7.0f;
            // The gain multiplies the finished ratio, and fading out takes the ratio from 1 before
            // the gain is applied. EXPECT_EQ allows no rounding difference, so this expression has
            // to follow the same steps as the mixer.
            const float w = mode == 1 ? 0.9f * q : 0.9f * (1.0f - q);
            EXPECT_EQ(buffer(0, 0)->b_samples[i], 1.0f - w) << mode << " " << i;
        }
    }
}

TEST(Overdub, EveryReachedTargetIsStampedEvenWhenNothingIsMixed)
{
    makeTracksAndSetUp({4, 1});
    fill(buffer(1, 3), 0.5f);
    Block three;
    // Three signals are more than the writer mixes. Without a fade it skips them silently, with a
    // fade it prints a message, and both times the buffer gets the current time as its stamp.
    three.signals = {{1, 1}, {1, 1}, {1, 1}};
    three.count = 2;
    three.loop = 1;
    three.track = 3;

    host::set_time(100.0);
    EXPECT_THAT(three.mix(), IsEmpty());
    EXPECT_EQ(buffer(1, 3)->b_modtime, 100);

    host::set_time(200.0);
    three.fadeMode = 1;
    three.fadeLength = 4;
    EXPECT_THAT(three.mix(),
                ElementsAre("Only one or two channels for the SignalBufferWriter at the moment"));
    EXPECT_EQ(buffer(1, 3)->b_modtime, 200);

    host::set_time(300.0);
    // count stays 0, so no sample can change, yet the stamp still moves on to 300.
    Block empty;
    empty.signals = {{1, 1}};
    empty.loop = 1;
    empty.track = 3;
    empty.mix();
    EXPECT_EQ(buffer(1, 3)->b_modtime, 300);
    EXPECT_THAT(samples(buffer(1, 3)), testing::Each(0.5f));
}

TEST(Overdub, RefusedTargetsAreNeitherMixedNorStamped)
{
    makeTracksAndSetUp({4, 1}, {{"sixb", kNoTrack}});
    fill(buffer(0, 0), 0.5f);
    const int32_t stamp = buffer(0, 0)->b_modtime;
    // Moves the clock away from the present stamp; otherwise a wrongly stamped buffer would look
    // the same as an untouched one.
    host::set_time(stamp + 50.0);
    // Loops run from 0 to 2 and tracks from 0 to 9, so the first four pairs are out of range. The
    // last pair is in range but names sixb, which was not made.
    for (auto [loop, track] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 10}, {1, 5}})
    {
        Block b;
        b.signals = {{1, 1, 1, 1}};
        b.count = 4;
        b.loop = loop;
        b.track = track;
        b.fadeMode = 1;
        b.fadeLength = 4;
        EXPECT_THAT(b.mix(), IsEmpty());
    }
    EXPECT_THAT(samples(buffer(0, 0)), testing::Each(0.5f));
    EXPECT_EQ(buffer(0, 0)->b_modtime, stamp);
}

TEST(Overdub, BlocksAreShortenedToTheTrackAndTheSignals)
{
    makeTracksAndSetUp({4, 1}, {{"unb", {3, 2}}});
    struct Case
    {
        const char* name;
        int fadeMode, nSignals, srcOffset, count, bufferPos, signalLength;
        std::vector<float> expected;
    };
    // With keep 0, a zeroed track and signals of 1.0, a written sample shows up as 1 or as its
    // fade weight. With offset 6 of 8 samples only two frames remain, and they take 1/4 and 2/4.
    // Negative positions refuse the whole block instead of trimming its front. Two signals write
    // two samples per frame even into one channel: from sample 1 one frame fits, and the next
    // would need sample 4, so sample 3 stays 0.
    const Case cases[] = {
        {"past the track's end", 0, 1, 0, 4, 2, 8, {0, 0, 1, 1}},
        {"past the signal's end", 0, 1, 5, 4, 0, 8, {1, 1, 1, 0}},
        {"past both, with a fade", 1, 1, 6, 4, 1, 8, {0, 0.25f, 0.5f, 0}},
        {"negative position", 0, 1, 0, 4, -1, 8, {0, 0, 0, 0}},
        {"negative offset", 1, 1, -1, 4, 0, 8, {0, 0, 0, 0}},
        {"track's start beyond its end", 0, 1, 0, 4, 9, 8, {0, 0, 0, 0}},
        {"two signals into a one-channel track", 0, 2, 0, 4, 1, 8, {0, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        fill(buffer(0, 0), 0.0f);
        Block b;
        b.keep = 0.0f;
        b.signals.assign(c.nSignals, std::vector<float>(c.signalLength, 1.0f));
        b.srcOffset = c.srcOffset;
        b.count = c.count;
        b.bufferPos = c.bufferPos;
        b.fadeMode = c.fadeMode;
        b.fadeLength = 4;
        b.fadeEnd = 1;
        b.mix();
        EXPECT_THAT(samples(buffer(0, 0)), ElementsAreArray(c.expected)) << c.name;
    }

    // One signal fills consecutive samples whatever the channels; two fill frames.
    Block two;
    two.keep = 0.0f;
    two.signals = {{1, 1, 1}, {2, 2, 2}};
    // Only two of the three frames fit after frame 1 of this three-frame track.
    two.count = 3;
    two.loop = 1;
    two.bufferPos = 1;
    two.mix();
    EXPECT_THAT(samples(buffer(1, 0)), ElementsAre(0, 0, 1, 2, 1, 2));
}

TEST(Overdub, FadeOfNoLengthOverdubsPlainly)
{
    makeTracksAndSetUp({4, 1});
    // A ratio over such a length would be a division by zero or negative. The plain result is 0.5
    // * 1 + 0.5 = 1.0, while any fade weight above 0 would pull the sample below 1.
    for (int fadeLength : {0, -4})
    {
        fill(buffer(0, 0), 1.0f);
        Block b;
        b.keep = 0.5f;
        b.signals = {{0.5f, 0.5f, 0.5f, 0.5f}};
        b.count = 4;
        b.fadeMode = 1;
        b.fadeLength = fadeLength;
        b.fadeEnd = 3;
        b.mix();
        EXPECT_THAT(samples(buffer(0, 0)), testing::Each(1.0f)) << fadeLength;
    }
}

TEST(FadePerformer, ScalesFramesByTheCurveFromTheFadePosition)
{
    makeTracksAndSetUp({200, 1}, {{"dixc", {50, 2}}});
    std::vector<float> curve(100);
    for (int j = 0; j < 100; ++j)
        curve[j] = 0.5f;
    fill(buffer(0, 4), 1.0f);
    // The first frame is bufferPos + fadePos = 10 + 90 = 100. The curve has 100 values, so only 10
    // of the 32 frames are faded, and the returned position is 90 + 10 = 100.
    EXPECT_EQ(FadePerformer::performFade(0, 4, 1, 32, 90, 10, curve.data(), 100), 100);
    const auto faded = samples(buffer(0, 4));
    for (int f = 0; f < 200; ++f)
        EXPECT_EQ(faded[f], f >= 100 && f < 110 ? 0.5f : 1.0f) << f;

    // Every channel of a frame takes the frame's gain.
    for (int j = 0; j < 100; ++j)
        curve[j] = static_cast<float>(j) * 0.125f;
    fill(buffer(2, 9), 1.0f);
    // Starts at frame 1 + 2 = 3 and uses curve values 2 to 4, which are 0.25, 0.375 and 0.5. The
    // return value is 2 + 3 = 5.
    EXPECT_EQ(FadePerformer::performFade(2, 9, 2, 3, 2, 1, curve.data(), 100), 5);
    EXPECT_THAT(std::vector<float>(buffer(2, 9)->b_samples, buffer(2, 9)->b_samples + 14),
                ElementsAre(1, 1, 1, 1, 1, 1, 0.25f, 0.25f, 0.375f, 0.375f, 0.5f, 0.5f, 1, 1));
}

TEST(FadePerformer, RefusedOrOddStretchesStayInsideTheTrack)
{
    makeTracksAndSetUp({20, 1}, {{"una", kNoTrack}});
    const std::vector<float> curve(100, 0.5f);
    struct Case
    {
        const char* name;
        int loop, track, channels, count, fadePos, bufferPos, result;
        std::vector<int> fadedFrames;
    };
    // In these rows the result is fadePos + count even when the target is refused or the track
    // ends early: 5 + 30 = 35 although just five frames are faded. The caller's fade position thus
    // moves on regardless of the track. Two-channel frames from sample 15 cover 15 to 18, and
    // sample 19 is left alone because it would be half a frame.
    const Case cases[] = {
        {"five channels", 0, 1, 5, 4, 0, 0, 4, {}},
        {"no channels", 0, 1, 0, 4, 0, 0, 4, {}},
        {"negative fade position", 0, 1, 1, 4, -2, 0, 2, {}},
        {"negative first frame", 0, 1, 1, 4, 1, -3, 5, {}},
        {"count past the track", 0, 1, 1, 30, 5, 10, 35, {15, 16, 17, 18, 19}},
        {"frames of two channels past the track", 0, 1, 2, 30, 0, 15, 30, {15, 16, 17, 18}},
        {"unbound track", 0, 0, 1, 4, 0, 0, 4, {}},
        {"loop out of range", 3, 1, 1, 4, 0, 0, 4, {}},
        {"track out of range", 0, 10, 1, 4, 1, 0, 5, {}},
        {"nothing to fade", 0, 1, 1, -3, 7, 0, 4, {}},
    };
    for (const Case& c : cases)
    {
        // Refilled per row, so that fades from earlier rows do not count. Rows aimed at other
        // targets use this track to show that nothing spilled into it.
        fill(buffer(0, 1), 1.0f);
        EXPECT_EQ(FadePerformer::performFade(c.loop, c.track, c.channels, c.count, c.fadePos,
                                             c.bufferPos, curve.data(), 100),
                  c.result)
            << c.name;
        std::vector<float> expected(20, 1.0f);
        for (int f : c.fadedFrames)
            expected[f] = 0.5f;
        EXPECT_THAT(samples(buffer(0, 1)), ElementsAreArray(expected)) << c.name;
    }
}
