/*
 * Checks how a span of tracks in a loop is mixed into its first track, with a fixed level or
 * normalised by peaks, and how one track is copied onto another. Tests make the tracks and set the
 * library up, fill the buffers, then run TrackMixer inside linesOf so that both the printed
 * messages and the resulting samples can be compared. The first track of a span is source and
 * destination at once, so expected values are computed from the data that was filled in, not from
 * the buffer after the mix. Comparisons are exact, which ties the expected arithmetic to the
 * mixer's order of operations.
 */
#include <cmath>

#include "LooperFixture.h"
#include "looper/TrackMixer.h"

using namespace looper_test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace
{

// Track k of a span, sample i: small binary fractions, so every sum is exact.
float spanValue(int k, int i)
{
    // Signs alternate and the size grows with both indices: k = 2, i = 3 gives -(3 * 4) / 16 =
    // -0.75. A track left out or read at the wrong sample therefore changes the sum.
    return (i % 2 == 0 ? 1.0f : -1.0f) * 0.0625f * static_cast<float>((k + 1) * (i + 1));
}

// Values depend on the place within the span, not on the track number. The whole buffer is filled,
// so samples beyond the mixed length have known content too.
void fillSpan(int loop, int firstTrack, int n)
{
    for (int k = 0; k < n; ++k)
    {
        t_buffer* b = buffer(loop, firstTrack + k);
        for (int i = 0; i < b->b_frames * b->b_nchans; ++i)
            b->b_samples[i] = spanValue(k, i);
    }
}

} // namespace

TEST(TrackMixer, PlainMixSumsTheSpanIntoItsFirstTrackAndScalesByLevel)
{
    makeTracksAndSetUp({8, 1});
    struct Case
    {
        int loop, firstTrack, lastTrack;
        float level;
        std::vector<std::string> lines;
    };
    // The rows cover every span from two to ten tracks. Only spans of two or three print a line;
    // longer ones mix silently.
    const Case cases[] = {
        {0, 2, 3, 0.5f, {"Mix 2 tracks in loop 0[2->3], length=6, level=0.500000"}},
        {1, 7, 9, 0.25f, {"Mix 3 tracks in loop 1[7->9], length=6, level=0.250000"}},
        {2, 0, 3, 0.5f, {}},
        {2, 5, 9, 1.0f, {}},
        {0, 4, 9, 0.125f, {}},
        {1, 0, 6, 0.5f, {}},
        {2, 2, 9, 0.25f, {}},
        {0, 1, 9, 1.0f, {}},
        {2, 0, 9, 2.0f, {}},
    };
    for (const Case& c : cases)
    {
        const int n = c.lastTrack - c.firstTrack + 1;
        fillSpan(c.loop, c.firstTrack, n);
        EXPECT_EQ(
            linesOf(
                [&]
                { TrackMixer::mixTracks(c.loop, c.firstTrack, c.lastTrack, c.level, 6, false); }),
            c.lines);
        for (int i = 0; i < 8; ++i)
        {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += spanValue(k, i);
            // Six of eight samples are mixed, and the last two must keep what the first track
            // held. The levels are powers of two, so the cast to float loses nothing: for two
            // tracks at level 0.5, sample 0 is 0.5 * (1 + 2) / 16 = 0.09375.
            const float expected = i < 6 ? static_cast<float>(c.level * sum) : spanValue(0, i);
            EXPECT_EQ(buffer(c.loop, c.firstTrack)->b_samples[i], expected)
                << n << " tracks, " << i;
            // The other tracks of the span are only read.
            EXPECT_EQ(buffer(c.loop, c.lastTrack)->b_samples[i], spanValue(n - 1, i));
        }
    }
}

TEST(TrackMixer, PlainMixCountsSamplesOfTheFirstTrack)
{
    makeTracksAndSetUp({800, 2});
    fill(buffer(0, 0), 0.25f);
    fill(buffer(0, 1), 0.5f);
    // The length asked for is in frames: 1000 frames of two channels would be 2000 samples, cut to
    // the 800 * 2 = 1600 that the track has. Each sample becomes 0.5 * (0.25 + 0.5) = 0.375.
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 1, 0.5f, 1000, false); }),
                ElementsAre("Mix 2 tracks in loop 0[0->1], length=1600, level=0.500000"));
    EXPECT_THAT(samples(buffer(0, 0)), testing::Each(0.375f));
    EXPECT_THAT(samples(buffer(0, 1)), testing::Each(0.5f));
}

TEST(TrackMixer, NormalisingMixBringsEveryTrackToItsShareOfThePeak)
{
    makeTracksAndSetUp({4, 1});
    struct Case
    {
        int firstTrack;
        std::vector<std::vector<float>> tracks;
        std::vector<float> factors;
        std::vector<std::string> lines;
    };
    // A factor is 2 / peak times the track's share, so a peak ends up at 2 / n for n tracks; a
    // single track takes the share of two and ends at 1. For two tracks a peak of 0.25 gives 8 *
    // 0.5 = 4. For four tracks a peak of 0.5 gives 4 * 0.25 = 1. A silent track gets the factor 0,
    // which avoids dividing by its zero peak.
    const Case cases[] = {
        {0,
         {{0.5f, -0.25f, 0.125f, 0.0f}},
         {2.0f},
         {"Mix 1 tracks with normalization in loop 1:0, length=4, n0=2.000000"}},
        // The peak counts negative samples too.
        {2,
         {{0.25f, -0.5f, 0.0f, 0.5f}, {-0.25f, 0.125f, 0.0f, 0.0f}},
         {2.0f, 4.0f},
         {"Mix 2 tracks with normalization in loop 1:2, length=4, n0=2.000000 n1=4.000000"}},
        // Shares of a third are divided, not multiplied by a rounded reciprocal.
        {4,
         {{0.4f, 0.1f, 0.3f, 0}, {0.5f, -0.5f, 0, 0}, {0.8f, 0.2f, 0, 0.1f}},
         {(2.0f / 0.4f) / 3.0f, (2.0f / 0.5f) / 3.0f, (2.0f / 0.8f) / 3.0f},
         {"Mix 3 tracks with normalization in loop 1:4, length=4, n0=1.666667 n1=1.333333 "
          "n2=0.833333"}},
        {6,
         {{0.5f, 0, 0, 0}, {0.25f, 0, 0, 0}, {1.0f, 0, 0, 0}, {-0.125f, 0, 0, 0}},
         {1.0f, 2.0f, 0.5f, 4.0f},
         {}},
        // A silent track adds nothing and divides nothing.
        {0,
         {{0.25f, 0.5f, 0, 0}, {0, 0, 0, 0}},
         {2.0f, 0.0f},
         {"Mix 2 tracks with normalization in loop 1:0, length=4, n0=2.000000 n1=0.000000"}},
    };
    for (const Case& c : cases)
    {
        const int n = static_cast<int>(c.tracks.size());
        for (int k = 0; k < n; ++k)
            fill(buffer(1, c.firstTrack + k), c.tracks[k]);
        // The level of 0.3 appears in none of the expected factors: a normalising mix ignores it.
        EXPECT_EQ(
            linesOf(
                [&]
                { TrackMixer::mixTracks(1, c.firstTrack, c.firstTrack + n - 1, 0.3f, 4, true); }),
            c.lines);
        for (int i = 0; i < 4; ++i)
        {
            // Added up in single precision from the first track onwards; another order could
            // change the last bit and fail the exact comparison.
            float expected = c.factors[0] * c.tracks[0][i];
            for (int k = 1; k < n; ++k)
                expected += c.factors[k] * c.tracks[k][i];
            EXPECT_EQ(buffer(1, c.firstTrack)->b_samples[i], expected) << n << " tracks, " << i;
        }
    }
}

TEST(TrackMixer, NormalisingShareOfEveryTrackCount)
{
    makeTracksAndSetUp({10, 1});
    // 2 / peak, then the share of the span: halves, quarters and eighths multiply,
    // the other counts divide.
    using Share = float (*)(float);
    // Indexed by the number of tracks, so entry 0 is unused. One and two tracks have the same
    // share of a half.
    const Share shares[11] = {
        nullptr,
        [](float q) { return q * 0.5f; },
        [](float q) { return q * 0.5f; },
        [](float q) { return q / 3.0f; },
        [](float q) { return q * 0.25f; },
        [](float q) { return q / 5.0f; },
        [](float q) { return q / 6.0f; },
        [](float q) { return q / 7.0f; },
        [](float q) { return q * 0.125f; },
        [](float q) { return q / 9.0f; },
        [](float q) { return q / 10.0f; },
    };
    for (int n = 1; n <= 10; ++n)
    {
        // Spreads the counts over the three loops, while the span always ends at track 9: four
        // tracks mean loop 1, tracks 6 to 9.
        const int loop = n % 3;
        const int firstTrack = 10 - n;
        // Track k holds its peak at sample k only, so sample k of the result is its share.
        std::vector<float> peaks(n);
        for (int k = 0; k < n; ++k)
        {
            // Peaks differ in size and alternate in sign, as in 0.3, -0.37, 0.44, so a factor
            // taken from the wrong track would show.
            peaks[k] = (k % 2 == 0 ? 1.0f : -1.0f) * (0.3f + 0.07f * static_cast<float>(k));
            std::vector<float> track(10, 0.0f);
            track[k] = peaks[k];
            fill(buffer(loop, firstTrack + k), track);
        }
        const auto lines =
            linesOf([&] { TrackMixer::mixTracks(loop, firstTrack, 9, 1.0f, 10, true); });
        EXPECT_EQ(lines.size(), n <= 3 ? 1u : 0u) << n;
        for (int k = 0; k < n; ++k)
        {
            // The peak enters by magnitude, which keeps the factor positive and lets a negative
            // sample keep its sign.
            const float factor = shares[n](2.0f / std::fabs(peaks[k]));
            EXPECT_EQ(buffer(loop, firstTrack)->b_samples[k], factor * peaks[k])
                << n << " tracks, track " << k;
        }
    }
}

TEST(TrackMixer, NormalisingOneTrackReachesAPeakOfOne)
{
    makeTracksAndSetUp({3, 1});
    fill(buffer(2, 3), {0.1f, -0.5f, 0.3f});
    linesOf([] { TrackMixer::mixTracks(2, 3, 3, 1.0f, 3, true); });
    // The largest magnitude is the negative 0.5, so the factor is 2 / 0.5 * 0.5 = 2 and that
    // sample lands on -1.
    EXPECT_EQ(buffer(2, 3)->b_samples[1], -1.0f);
    fill(buffer(2, 4), 0.0f);
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(2, 4, 4, 1.0f, 3, true); }),
                ElementsAre("Mix 1 tracks with normalization in loop 2:4, length=3, n0=0.000000"));
    EXPECT_THAT(samples(buffer(2, 4)), testing::Each(0.0f));
}

TEST(TrackMixer, ChecksComeInOrderAndChangeNothing)
{
    makeTracksAndSetUp({4, 1});
    for (int track = 0; track < 10; ++track)
        fill(buffer(0, track), 0.25f);
    struct Case
    {
        int loop, firstTrack, lastTrack;
        bool normalize;
        std::vector<std::string> lines;
    };
    // Rows with several bad arguments report only the first in the order loop, first track, last
    // track: the first row has all three wrong and names the loop alone. A reversed span is
    // reported once the ranges pass. The last row shows that a plain mix of one track does nothing
    // and prints nothing, so its level is not applied.
    const Case cases[] = {
        {-1, 10, 10, false, {"ERROR : mix:loopSource: incorrect parameter loop=-1"}},
        {3, 0, 1, true, {"ERROR : mix:loopSource: incorrect parameter loop=3"}},
        {0, 10, -1, false, {"ERROR : mix:firstTrack: incorrect parameter track=10"}},
        {0, -1, 1, false, {"ERROR : mix:firstTrack: incorrect parameter track=-1"}},
        {0, 1, 10, false, {"ERROR : mix:lastTrack: incorrect parameter track=10"}},
        {0, 5, 2, true, {"Nothing mixed, because of parameters loop=0 firstTrack=5 lastTrack=2"}},
        {0, 3, 3, false, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(linesOf(
                      [&] {
                          TrackMixer::mixTracks(c.loop, c.firstTrack, c.lastTrack, 0.7f, 1000,
                                                c.normalize);
                      }),
                  c.lines)
            << c.loop << " " << c.firstTrack << " " << c.lastTrack;
        // Looks at all ten tracks, because a refused call must not touch tracks outside the named
        // span either.
        for (int track = 0; track < 10; ++track)
            EXPECT_THAT(samples(buffer(0, track)), testing::Each(0.25f));
    }
}

TEST(TrackMixer, EmptyCountStillPrintsItsMessage)
{
    makeTracksAndSetUp({4, 1});
    fill(buffer(0, 0), 0.25f);
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 1, 2.0f, 0, false); }),
                ElementsAre("Mix 2 tracks in loop 0[0->1], length=0, level=2.000000"));
    // With nothing to scan the peaks stay 0, and so do the factors. The negative length is printed
    // as given, but no sample is written.
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 2, 2.0f, -3, true); }),
                ElementsAre("Mix 3 tracks with normalization in loop 0:0, length=-3, "
                            "n0=0.000000 n1=0.000000 n2=0.000000"));
    EXPECT_THAT(samples(buffer(0, 0)), testing::Each(0.25f));
}

TEST(TrackMixer, UnboundTrackAnywhereInTheSpanCancels)
{
    // dixb is loop 1, track 9, so it serves in turn as the end of a span, its start, the source of
    // a copy and its destination.
    makeTracksAndSetUp({4, 1}, {{"dixb", kNoTrack}});
    fill(buffer(1, 8), 0.25f);
    const auto lines = linesOf(
        []
        {
            TrackMixer::mixTracks(1, 8, 9, 1.0f, 4, false);
            // The span is also reversed, yet the message is the one for the missing buffer, so
            // that check comes before the one on the order of the tracks.
            TrackMixer::mixTracks(1, 9, 5, 1.0f, 4, false);
            TrackMixer::copyFromTo(1, 9, 0, 4);
            TrackMixer::copyFromTo(1, 8, 9, 4);
        });
    EXPECT_THAT(lines, ElementsAre("ERROR : Buffers not initialized! Operation cancelled",
                                   "ERROR : Buffers not initialized! Operation cancelled",
                                   "ERROR : Buffers not initialized! Operation cancelled",
                                   "ERROR : Buffers not initialized! Operation cancelled"));
    EXPECT_THAT(samples(buffer(1, 8)), testing::Each(0.25f));
}

TEST(TrackMixer, MixIsShortenedToTheShortestTrackOfTheSpan)
{
    // These are tracks 2 and 3 of loop 0, holding 3 samples and 5 * 2 = 10 samples.
    makeTracksAndSetUp({8, 1}, {{"troisa", {3, 1}}, {"quatrea", {5, 2}}});
    fill(buffer(0, 0), 0.25f);
    fill(buffer(0, 1), 0.25f);
    fill(buffer(0, 2), 0.25f);
    // Eight samples are asked for, but track 2 holds three, so only those become 3 * 0.25 = 0.75
    // and the rest of the first track stays at 0.25.
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 2, 1.0f, 8, false); }),
                ElementsAre("Mix 3 tracks in loop 0[0->2], length=3, level=1.000000"));
    EXPECT_THAT(samples(buffer(0, 0)),
                ElementsAre(0.75f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f));
    // The first track's count is in its own samples; a wider later track holds more.
    EXPECT_THAT(
        linesOf([] { TrackMixer::mixTracks(0, 2, 3, 1.0f, 8, true); }),
        ElementsAre(testing::StartsWith("Mix 2 tracks with normalization in loop 0:2, length=3,")));
}

TEST(TrackMixer, CopyMovesTheStartOfOneTrackOntoAnother)
{
    makeTracksAndSetUp({800, 1}, {{"huitb", {300, 1}}});
    std::vector<float> source(800);
    // A ramp makes each sample unique, so a copy shifted by even one sample would be noticed.
    for (int i = 0; i < 800; ++i)
        source[i] = static_cast<float>(i);
    fill(buffer(1, 0), source);
    fill(buffer(1, 1), -1.0f);
    fill(buffer(1, 7), -1.0f);

    EXPECT_THAT(linesOf(
                    []
                    {
                        TrackMixer::copyFromTo(1, 0, 1, 500);
                        // Copying a track onto itself must leave it as it was; the source is
                        // compared with the ramp again below.
                        TrackMixer::copyFromTo(1, 0, 0, 800);
                        TrackMixer::copyFromTo(1, 0, 7, 800);
                        // A count of zero copies nothing and prints nothing. Track 2 was not
                        // filled, so it still has the zeros it was made with.
                        TrackMixer::copyFromTo(1, 0, 2, 0);
                    }),
                IsEmpty());
    const auto copied = samples(buffer(1, 1));
    EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 500, source.begin()));
    EXPECT_TRUE(
        std::all_of(copied.begin() + 500, copied.end(), [](float x) { return x == -1.0f; }));
    EXPECT_THAT(samples(buffer(1, 0)), ElementsAreArray(source));
    // A shorter destination takes only what it holds.
    EXPECT_THAT(samples(buffer(1, 7)), ElementsAreArray(source.begin(), source.begin() + 300));
    EXPECT_THAT(samples(buffer(1, 2)), testing::Each(0.0f));
}

TEST(TrackMixer, CopyChecksComeInOrder)
{
    makeTracksAndSetUp({4, 1});
    const auto lines = linesOf(
        []
        {
            // All three arguments are out of range and only the loop is reported. The third call
            // does the same for source before destination, and the fourth has a valid source, so
            // the destination is named.
            TrackMixer::copyFromTo(3, 10, 10, 4);
            TrackMixer::copyFromTo(-1, 0, 1, 4);
            TrackMixer::copyFromTo(0, 10, -1, 4);
            TrackMixer::copyFromTo(0, 1, -1, 4);
        });
    EXPECT_THAT(lines, ElementsAre("ERROR : mix:loopSource: incorrect parameter loop=3",
                                   "ERROR : mix:loopSource: incorrect parameter loop=-1",
                                   "ERROR : mix:ori: incorrect parameter track=10",
                                   "ERROR : mix:dest: incorrect parameter track=-1"));
}
