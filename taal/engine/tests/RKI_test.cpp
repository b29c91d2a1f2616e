// The taal engine facade on the tests' own definitions: selections and their errors,
// the hand-over to the audio thread, the status sample and the slot clock.
#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RkDefinitions.h"
#include "host/runtime.h"
#include "taal/BeatListener.h"
#include "taal/RKI.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"

using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

const float kUnwritten = 9.0f;

// A beat report: its number (-1 for the clearing report) and the vector, counted from
// 0, in which it came.
struct Beat
{
    int number;
    long vector;
    bool operator==(const Beat& o) const { return number == o.number && vector == o.vector; }
};

std::ostream& operator<<(std::ostream& out, const Beat& b)
{
    return out << b.number << "@" << b.vector;
}

class Recorder : public BeatListener
{
public:
    void beat(int beatNumber, const char*, t_symbol**, const char* label) override
    {
        beats.push_back({beatNumber, vector});
        labels.push_back(label);
    }
    void stop() override { beats.push_back({-1, vector}); }
    void taalChanged(RKxTL* taal, TaalPhrase* phrase) override
    {
        taals.push_back(std::string(taal->name) + "/" + phrase->name);
    }

    long vector = 0;
    std::vector<Beat> beats;
    Strings labels;
    Strings taals;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        rktest::useTestDefinitions();
        engine = std::make_unique<RKI>();
        engine->setListener(&recorder);
        start(64);
        host::console_clear();
    }

    void start(int n)
    {
        mix.assign(n, kUnwritten);
        status.assign(n, 0.0f);
        engine->startSignals(44100.0f, n);
    }

    // Runs vectors as the perform routine does; the status of the last.
    float run(long vectors = 1)
    {
        for (long v = 0; v < vectors; ++v)
        {
            std::fill(mix.begin(), mix.end(), kUnwritten);
            status[0] = 3.0f;
            float* signals[2] = {mix.data(), status.data()};
            engine->process(signals);
            ++recorder.vector;
        }
        return status[0];
    }

    bool mixUnwritten() const
    {
        for (float v : mix)
            if (v == kUnwritten)
                return true;
        return false;
    }

    std::string pending() const
    {
        RKxTL* taal;
        TaalPhrase* phrase;
        if (!engine->generator->pendingSelection(&taal, &phrase))
            return "(none)";
        char text[kSelectionTextSize];
        RKxG::formatSelection(taal, phrase, text, sizeof text);
        return text;
    }

    Recorder recorder;
    std::unique_ptr<RKI> engine;
    std::vector<float> mix;
    std::vector<float> status;
};

TEST_F(EngineTest, ChoosesThePhraseByTheTruncatedTempo)
{
    struct Case
    {
        const char* taal;
        float tempo;
        const char* request;
        const char* why;
    };
    const Case cases[] = {
        {"T-One-Basic", 80.0f, "T-One-Basic@1", "inside Medium [60, 120]"},
        {"T-One-Basic", 60.9f, "T-One-Basic@0", "60 lies in Slow [30, 60] first"},
        {"T-One-Basic", 120.0f, "T-One-Basic@1", "Medium [60, 120] before Fast [120, 120]"},
        {"T-One-Basic", 200.0f, "T-One-Basic@2", "above every laya: the last phrase"},
        {"T-One-Basic", 20.0f, "T-One-Basic@0", "below every laya: the first phrase"},
        {"T-One-Basic", 3e38f, "T-One-Basic@2", "a tempo beyond any int"},
        {"T-Free-Loose", 200.0f, "T-Free-Loose@0", "the last phrase has no laya: the default"},
        {"T-Tail-Mixed", 20.0f, "T-Tail-Mixed@1", "the first phrase has no laya: the default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        engine->setTempo(c.tempo);
        engine->selectTaal(c.taal);
        EXPECT_EQ(pending(), c.request);
        EXPECT_STREQ(engine->selectedTaalName, c.taal);
    }
    EXPECT_EQ(errorLines(), Strings{});
}

TEST_F(EngineTest, AFailedSelectionPostsItsErrorsAndWithdrawsTheWaitingRequest)
{
    struct Case
    {
        const char* why;
        bool selectFirst; // T-One-Basic, leaving its request waiting
        std::function<void(RKI&)> select;
        Strings errors;
    };
    const Case cases[] = {
        {"no taal selected yet", false, [](RKI& e) { e.selectPhrase(0); }, {"No taal selected"}},
        {"unknown taal", true, [](RKI& e) { e.selectTaal("T-Nope-X"); }, {"Unknown taal T-Nope-X"}},
        {"index past the phrases",
         true,
         [](RKI& e) { e.selectPhrase(5); },
         {"Wrong index 5 for taal T-One-Basic", "Selecting unknown phrase of index 5"}},
        {"negative index",
         true,
         [](RKI& e) { e.selectPhrase(-1); },
         {"Wrong index -1 for taal T-One-Basic", "Selecting unknown phrase of index -1"}},
        {"index beyond any int",
         true,
         [](RKI& e) { e.selectPhrase(4294967296L); },
         {"Wrong index 4294967296 for taal T-One-Basic",
          "Selecting unknown phrase of index 4294967296"}},
        {"a taal without phrases", true, [](RKI& e) { e.selectTaal("T-Empty-None"); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        recorder.taals.clear();
        if (c.selectFirst)
            engine->selectTaal("T-One-Basic");
        host::console_clear();
        c.select(*engine);
        EXPECT_EQ(errorLines(), c.errors);
        EXPECT_EQ(pending(), "(none)");
        EXPECT_EQ(recorder.taals.size(), c.selectFirst ? 1u : 0u) << "a failure reports nothing";
    }
    engine->selectPhrase(2);
    EXPECT_EQ(pending(), "T-One-Basic@2");
    EXPECT_STREQ(engine->selectedTaalName, "T-One-Basic");
}

TEST_F(EngineTest, ANewEngineIsSilentUntilATaalIsSelectedAndTheBypassCleared)
{
    EXPECT_EQ(run(), 3.0f);
    EXPECT_FALSE(mixUnwritten()) << "the silent mix is zero-filled";
    EXPECT_EQ(mix[0], 0.0f);

    // A selection made while bypassed is taken up and switched to, silently.
    engine->selectTaal("T-One-Basic");
    EXPECT_EQ(recorder.taals, Strings{"T-One-Basic/Medium"});
    EXPECT_EQ(run(), 3.0f);
    EXPECT_EQ(pending(), "(none)");
    EXPECT_EQ(recorder.taals, (Strings{"T-One-Basic/Medium", "T-One-Basic/Medium"}));
    EXPECT_TRUE(recorder.beats.empty());

    engine->setBypass(false);
    EXPECT_EQ(run(), 1.0f);
    EXPECT_EQ(mix[0], rktest::kTap) << "slot 1 starts at sample 0";
    EXPECT_FALSE(mixUnwritten());
    EXPECT_EQ(recorder.beats, (std::vector<Beat>{{1, 2}}));
    EXPECT_EQ(recorder.labels, Strings{"ka"});
}

TEST_F(EngineTest, TheSlotClockFollowsBypassRestartAndTempo)
{
    // At 80 bpm a slot (one beat) is 33075 samples; each step comes one sample early.
    struct Case
    {
        const char* what;
        std::function<void(RKI&, long vector)> at;
        std::vector<Beat> beats;
    };
    const Case cases[] = {
        {"steady", [](RKI&, long) {}, {{1, 0}, {2, 516}, {3, 1033}}},
        {"bypassed for vectors 100 to 1099: the slot waits",
         [](RKI& e, long v)
         {
             if (v == 100 || v == 1100)
                 e.setBypass(v == 100);
         },
         {{1, 0}, {2, 1516}}},
        {"restart at vector 300",
         [](RKI& e, long v)
         {
             if (v == 300)
                 e.restart();
         },
         {{1, 0}, {1, 300}, {2, 816}}},
        {"300 bpm at vector 200: the slot, already past 8820 samples, ends at once",
         [](RKI& e, long v)
         {
             if (v == 200)
                 e.setTempo(300.0f);
         },
         {{1, 0}, {2, 200}, {3, 337}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        recorder = Recorder();
        SetUp();
        engine->selectTaal("T-One-Basic");
        engine->setBypass(false);
        for (long v = 0; v < 1600 && recorder.beats.size() < c.beats.size(); ++v)
        {
            c.at(*engine, v);
            run();
        }
        EXPECT_EQ(recorder.beats, c.beats);
    }
}

TEST_F(EngineTest, EveryVectorWritesTheWholeMix)
{
    // Vectors of one chunk and of many, slots longer and shorter than the tap's sound.
    struct Case
    {
        int n;
        float tempo;
    };
    for (const Case& c : {Case{64, 80.0f}, Case{1000, 150.0f}, Case{32767, 150.0f},
                          Case{1000, 6000.0f}, Case{1000, 3e38f}})
    {
        SCOPED_TRACE(testing::Message() << c.n << " samples at " << c.tempo);
        recorder = Recorder();
        SetUp();
        start(c.n);
        engine->setTempo(c.tempo);
        engine->selectTaal("T-One-Basic");
        engine->setBypass(false);
        for (long v = 0; v < 40; ++v)
        {
            const float s = run();
            ASSERT_FALSE(mixUnwritten()) << "vector " << v;
            if (s != 3.0f)
                continue;
            for (float m : mix)
                ASSERT_EQ(m, 0.0f) << "vector " << v;
        }
    }
}

// Levels bounded to 1000 still multiply along a chain of objects: a tap that holds
// the largest floats, at the largest levels, still mixes finite samples.
TEST_F(EngineTest, TheMixStaysFiniteWhateverTheTapsAndLevels)
{
    engine->selectTaal("T-One-Basic");
    engine->setBypass(false);
    engine->setLevel(1000.0f);
    engine->setInstrumentFader(0, 1000.0f);
    run();
    // The tap's sound, shared by the book: made huge for this test alone.
    BufferAudio* tap = engine->generator->player.voices[0]->buffer;
    ASSERT_NE(tap, nullptr);
    const std::vector<float> kept(tap->data, tap->data + tap->frames);
    const float peak = tap->peak;
    std::fill(tap->data, tap->data + tap->frames, -3e38f);
    tap->peak = 3e38f;
    run();
    const std::vector<float> mixed = mix;
    std::copy(kept.begin(), kept.end(), tap->data);
    tap->peak = peak;
    EXPECT_EQ(mixed, std::vector<float>(mixed.size(), -FLT_MAX));
}

TEST_F(EngineTest, TuningReachesTheVoicesAtTheNextVector)
{
    engine->selectTaal("T-One-Basic");
    engine->setBypass(false);
    engine->setGlobalSemitones(2);
    engine->setTranspositionSemitones(1);
    EXPECT_EQ(engine->generator->mainTuning.semitones, 2);
    EXPECT_EQ(engine->generator->globalTuning.semitones, 1);
    EXPECT_EQ(engine->generator->totalTuning.semitones, 3);
    run();
    const StringPlayer* voice = engine->generator->player.voices[0];
    const float third = static_cast<float>(std::pow(2.0, 3.0 / 12.0));
    EXPECT_EQ(voice->ratio, third);

    engine->setTranspositionSemitones(0);
    EXPECT_EQ(voice->ratio, third) << "not before the next vector";
    run();
    EXPECT_EQ(voice->ratio, static_cast<float>(std::pow(2.0, 2.0 / 12.0)));
}

TEST_F(EngineTest, AProgramSelectsItsTaalAndPhraseThroughTheHandOver)
{
    engine->setProgram("T-One-Basic-Fast");
    EXPECT_EQ(pending(), "T-One-Basic@2");
    EXPECT_EQ(recorder.taals, Strings{"T-One-Basic/Fast"});
    EXPECT_EQ(engine->generator->player.phrase.load(), nullptr) << "the audio thread switches";
    run();
    ASSERT_NE(engine->generator->player.phrase.load(), nullptr);
    EXPECT_STREQ(engine->generator->player.phrase.load()->name, "Fast");
    EXPECT_EQ(errorLines(), Strings{});

    // The program's taal is the one a phrase index then picks from.
    engine->selectPhrase(0);
    EXPECT_EQ(pending(), "T-One-Basic@0");

    engine->setProgram("T-Nope-X");
    EXPECT_EQ(errorLines(), Strings{"Program not found T-Nope-X"});
    EXPECT_EQ(pending(), "T-One-Basic@0") << "a failed recall leaves the request";
}

} // namespace
