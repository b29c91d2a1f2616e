/*
 * Tests how the bank binds its thirty names, how a slot request starts it, how a sample rate
 * reaches the tracks, and what the entry points do before set-up. The tests create the host
 * buffers they want, leaving some out through kNoTrack, then compare the printed lines and the
 * buffers' fields. The bank and _bufferHandler are globals, so a test that checks set-up needs
 * them untouched when it starts.
 */
#include <cmath>
#include <limits>

#include "LooperFixture.h"
#include "looper/BufferWriter.h"
#include "looper/FadePerformer.h"
#include "looper/SignalBufferWriter.h"
#include "looper/TrackMixer.h"

using namespace looper_test;
using testing::ElementsAre;
using testing::MatchesRegex;

namespace
{

// An object of another class bound to a track's name.
t_object foreignObject{nullptr, gensym("note~"), nullptr};

} // namespace

// Two kinds of unusable name are tried: "una" leads to an object of another class and "dixb" to
// nothing. Both must give the same message and a null buffer.
TEST(Bank, SetUpBindsEachNameOnceAndReportsMissingAndForeignObjects)
{
    makeTracks({16, 1}, {{"una", kNoTrack}, {"dixb", kNoTrack}});
    gensym("una")->s_thing = &foreignObject;
    // Binding stamps each track with the host time cut to an integer, read back below as 1234.
    host::set_time(1234.0);

    const auto lines = linesOf(
        []
        {
            VindrasolJNILoader::init();
            // The second call adds only the loader's own banner, because the bank is already
            // initialized.
            VindrasolJNILoader::init();
        });
    EXPECT_THAT(
        lines, ElementsAre(MatchesRegex("libVindrasol.+"), MatchesRegex("VindrasolBufferHandler.+"),
                           "ERROR : No buffer with name una found. Try to apply rebind later.",
                           "ERROR : No buffer with name dixb found. Try to apply rebind later.",
                           "VindrasolBufferHandler initialized", MatchesRegex("libVindrasol.+")));

    ASSERT_EQ(_bufferHandler, &VindrasolBufferHandler::_VindrasolBufferHandler);
    EXPECT_EQ(BufferWriter::_VSolBufferHandler, _bufferHandler);
    for (int loop = 0; loop < 3; ++loop)
    {
        for (int track = 0; track < 10; ++track)
        {
            const BufferHandler* slot = _bufferHandler->slot(loop, track);
            EXPECT_EQ(slot->name, gensym(trackName(loop, track)));
            if ((loop == 1 && track == 9) || (loop == 0 && track == 0))
            {
                EXPECT_EQ(slot->buffer, nullptr) << trackName(loop, track);
                continue;
            }
            EXPECT_EQ(slot->buffer, buffer(loop, track));
            EXPECT_EQ(slot->buffer->b_modtime, 1234);
        }
    }
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(1, 9, 9, 1.0f, 16, true); }),
                ElementsAre("ERROR : Buffers not initialized! Operation cancelled"));
}

// Loop 1, track 3 must be "quatreb": the track picks the word, the loop picks the letter.
TEST(Bank, NamesFollowTrackWordThenLoopLetter)
{
    const char* const words[] = {"un",  "deux", "trois", "quatre", "cinq",
                                 "six", "sept", "huit",  "neuf",   "dix"};
    const char letters[] = {'a', 'b', 'c'};
    for (int loop = 0; loop < 3; ++loop)
        for (int track = 0; track < 10; ++track)
            EXPECT_EQ(std::string(trackName(loop, track)),
                      std::string(words[track]) + letters[loop]);
}

// The loader is not called here, so slot itself has to fill the bank; the second request must
// print nothing more.
TEST(Bank, SlotAccessInitializesTheBankOnce)
{
    ASSERT_NE(host::new_buffer("sixc", 4, 1, 44100.0), nullptr);
    VindrasolBufferHandler& bank = VindrasolBufferHandler::_VindrasolBufferHandler;
    const auto lines = linesOf(
        [&]
        {
            EXPECT_EQ(bank.slot(2, 5)->buffer, buffer(2, 5));
            bank.slot(0, 1);
        });
    EXPECT_EQ(lines.size(), 31u); // banner, 29 missing names, initialized
    EXPECT_EQ(lines.back(), "VindrasolBufferHandler initialized");
}

TEST(Bank, SampleRateReachesEveryBoundTrackInSinglePrecision)
{
    makeTracksAndSetUp({8, 1}, {{"neufa", kNoTrack}});
    // The expected msr values are those of a single-precision product with 0.001f: 48000 * 0.001f
    // rounds to 48.000004, whereas dividing by 1000 would give exactly 48.
    struct Case
    {
        float rate;
        float msr;
    };
    for (const Case& c :
         {Case{44100.0f, 44.100002f}, Case{48000.0f, 48.000004f}, Case{22050.0f, 22.050001f}})
    {
        const auto lines = linesOf([&] { SignalBufferWriter::setSampleRate(c.rate); });
        EXPECT_EQ(lines.size(), 2u);
        for (int loop = 0; loop < 3; ++loop)
        {
            for (int track = 0; track < 10; ++track)
            {
                const t_buffer* b = buffer(loop, track);
                // "neufa" was left out, so loop 0, track 8 has no buffer to look at.
                if (b == nullptr)
                    continue;
                EXPECT_EQ(b->b_sr, c.rate);
                EXPECT_EQ(b->b_1oversr, 1.0f / c.rate);
                EXPECT_EQ(b->b_msr, c.msr) << c.rate;
            }
        }
    }
    EXPECT_THAT(linesOf([] { SignalBufferWriter::setSampleRate(44100.0f); }),
                ElementsAre("SignalBufferWriter sampleRate=44100.000000",
                            "Sample rate changed for Vindrasol buffers:44100.000000"));
}

TEST(Bank, UnusableSampleRatesArePrintedButChangeNoTrack)
{
    makeTracksAndSetUp({8, 1});
    // A usable rate other than the tracks' initial 44100 goes in first, so a refused one shows as
    // 48000 left in place.
    SignalBufferWriter::setSampleRate(48000.0f);
    // 1e-39 is positive, but its reciprocal is infinite.
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1e-39f})
    {
        // Both lines are printed even for a refused rate, so the messages alone do not prove a
        // change.
        EXPECT_EQ(linesOf([&] { SignalBufferWriter::setSampleRate(rate); }).size(), 2u);
        EXPECT_EQ(buffer(0, 0)->b_sr, 48000.0f) << rate;
        EXPECT_EQ(buffer(2, 9)->b_1oversr, 1.0f / 48000.0f) << rate;
        EXPECT_EQ(buffer(1, 4)->b_msr, 48.000004f) << rate;
    }
    EXPECT_THAT(linesOf([] { SignalBufferWriter::setSampleRate(0.0f); }),
                ElementsAre("SignalBufferWriter sampleRate=0.000000",
                            "Sample rate changed for Vindrasol buffers:0.000000"));
}

// The host's buffers exist but the loader has not run, so each entry has to cope with a null
// _bufferHandler and must not start the bank by itself.
TEST(Bank, EntriesBeforeSetUpChangeNothing)
{
    makeTracks({8, 1});
    for (int loop = 0; loop < 3; ++loop)
        for (int track = 0; track < 10; ++track)
            fill(buffer(loop, track), 0.5f);
    host::set_time(77.0);
    const int32_t stamp = buffer(0, 0)->b_modtime;
    float signal[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* signals[] = {signal};
    const int lengths[] = {8};
    // With gains of zero, a fade that did run would show as silence in track 0.
    const float curve[8] = {};

    const auto lines = linesOf(
        [&]
        {
            SignalBufferWriter::setSampleRate(48000.0f);
            TrackMixer::mixTracks(0, 0, 1, 1.0f, 8, false);
            TrackMixer::copyFromTo(0, 0, 1, 8);
            SignalBufferWriter::mixToBuffer(1, 1, 1, signals, lengths, 0, 8, 0, 0, 0, 0, 0, 0, 0,
                                            0);
            // The fade position still advances by the count, 0 + 8 = 8, though no sample is
            // touched.
            EXPECT_EQ(FadePerformer::performFade(0, 0, 1, 8, 0, 0, curve, 8), 8);
            // With a writer in place, the write gets past the check for a missing one and stops at
            // the missing buffers.
            init();
            writeOneTrackToDisk(1.0f, 1024, 1000, 0, 0, 0, 2, 8, "");
        });
    // mixToBuffer and performFade stay silent: the five lines are two from the sample rate, two
    // from the mixer and one from the disk writer.
    EXPECT_THAT(lines,
                ElementsAre("SignalBufferWriter sampleRate=48000.000000",
                            "Sample rate changed for Vindrasol buffers:48000.000000",
                            "No buffer handler for TrackMixer", "No buffer handler for TrackMixer",
                            "ERROR : Buffers not initialized! Operation cancelled"));
    EXPECT_EQ(_bufferHandler, nullptr);
    EXPECT_EQ(VindrasolBufferHandler::_VindrasolBufferHandler.initialized, 0);
    EXPECT_EQ(buffer(0, 0)->b_sr, 44100.0f);
    EXPECT_EQ(buffer(0, 0)->b_modtime, stamp);
    EXPECT_THAT(samples(buffer(0, 0)), testing::Each(0.5f));
    EXPECT_THAT(samples(buffer(0, 1)), testing::Each(0.5f));
}
