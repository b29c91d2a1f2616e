#include <gtest/gtest.h>
#include <testsupport/Buffers.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ModelText.h"
#include "taal/BeatListener.h"
#include "taal/ChunkPlan.h"
#include "taal/RKxBoL.h"
#include "taal/RKxP.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/StringPlayer.h"

using Strings = std::vector<std::string>;

namespace
{

const float kFaders[RKxP::kMaxVoices] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kOn[RKxP::kMaxVoices] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kOff[RKxP::kMaxVoices] = {};

// The player's reports as lines: "beat label", "stop", "phrase name".
class Reports : public BeatListener
{
public:
    void beat(int beatNumber, const char*, t_symbol**, const char* label) override
    {
        lines.push_back(std::to_string(beatNumber) + " " + label);
    }
    void stop() override { lines.push_back("stop"); }
    void taalChanged(RKxTL*, TaalPhrase* phrase) override
    {
        lines.push_back(std::string("phrase ") + phrase->name);
    }

    Strings lines;
};

// Taps with sound files of their own, bols and phrases made by hand, at 1000 Hz, so
// that a slot of one beat at tempo 60 lasts 1000 samples and sounds play unresampled.
class PhrasePlayerTest : public ::testing::Test
{
protected:
    static constexpr float kRate = 1000.0f;

    void SetUp() override { taaltest::quietConsole(); }

    Tap* tap(const std::string& name, const testsupport::SampleFunction& sample, int frames = 4000)
    {
        const std::string path = folder.file(name + ".wav");
        EXPECT_TRUE(testsupport::writeWave(path, frames, 1, sample, static_cast<int>(kRate)));
        taps.push_back(std::make_unique<Tap>(name.c_str(), path.c_str(), "", 0.0f));
        return taps.back().get();
    }

    RKxBoL* bol(const char* name, const std::vector<Tap*>& slots)
    {
        bols.push_back(std::make_unique<RKxBoL>(name, static_cast<int>(slots.size())));
        for (std::size_t k = 0; k < slots.size(); ++k)
            bols.back()->taps[k] = slots[k];
        return bols.back().get();
    }

    TaalPhrase* phrase(int divisions, const std::vector<RKxBoL*>& slots)
    {
        const int beats = static_cast<int>(slots.size()) / divisions;
        phrases.push_back(std::make_unique<TaalPhrase>("p", beats, divisions));
        for (std::size_t s = 0; s < slots.size(); ++s)
            phrases.back()->bols[s] = slots[s];
        return phrases.back().get();
    }

    RKxTL* taal(int beats)
    {
        taals.push_back(std::make_unique<RKxTL>("T", "T", "", "", beats, "", "", "", 0));
        return taals.back().get();
    }

    // A player at kRate and tempo 60 that has switched to p.
    std::unique_ptr<RKxP> playing(TaalPhrase* p, float tempo = 60.0f)
    {
        auto player = std::make_unique<RKxP>();
        player->setSampleRate(kRate);
        player->tempo = tempo;
        player->listener = &reports;
        player->switchPhrase(taal(p->slotCount / p->divisions), p);
        return player;
    }

    // total samples rendered in chunks of chunk; a chunk that renders nothing leaves
    // its samples at untouched.
    static std::vector<float> play(RKxP& player, int total, int chunk, const int* switches = kOn,
                                   float untouched = 0.0f)
    {
        std::vector<float> out(total, untouched);
        for (int t = 0; t < total; t += chunk)
            player.renderChunk(out.data() + t, std::min(chunk, total - t), 1.0f, kFaders, switches);
        return out;
    }

    testsupport::TempFolder folder;
    std::vector<std::unique_ptr<Tap>> taps;
    std::vector<std::unique_ptr<RKxBoL>> bols;
    std::vector<std::unique_ptr<TaalPhrase>> phrases;
    std::vector<std::unique_ptr<RKxTL>> taals;
    Reports reports;
};

// Frame f of an offset ramp: a restart shows as the value falling back to 1000.
float offsetRamp(int, int f)
{
    return (1000.0f + f) / 32768.0f;
}

TEST_F(PhrasePlayerTest, SlotLengthFollowsRateTempoAndDivisions)
{
    struct Case
    {
        float rate;
        int beats, divisions;
        float tempo;
        int samples;
    };
    for (const Case& c : {
             Case{44100, 16, 1, 80, 33075},
             Case{44100, 4, 2, 80, 16537},
             Case{44100, 4, 1, 501, 5281},
             // Slots shorter than a sample, and a tempo no slot can follow: one sample.
             Case{44100, 4, 64, 1e30f, 1},
             Case{44100, 4, 1, INFINITY, 1},
             Case{0, 4, 1, 80, 1},
         })
    {
        SCOPED_TRACE(c.samples);
        RKxP player;
        player.setSampleRate(c.rate);
        player.tempo = c.tempo;
        std::vector<RKxBoL*> slots(c.beats * c.divisions, nullptr);
        player.switchPhrase(taal(c.beats), phrase(c.divisions, slots));
        EXPECT_EQ(player.samplesPerSlot, c.samples);
        EXPECT_EQ(player.elapsed, c.samples);
    }
    RKxP idle;
    EXPECT_EQ(idle.computeSamplesPerSlot(), 0);
}

TEST(ChunkPlan, EveryChunkHoldsAtMostOneSlot)
{
    struct Case
    {
        int vector, slot;
        std::vector<int> chunks; // (count, length) pairs
    };
    for (const Case& c : {
             Case{64, 64, {1, 64}},
             Case{64, 20, {4, 16}},
             Case{64, 40, {2, 32}},
             Case{100, 30, {4, 25}},
             Case{90, 40, {4, 22, 1, 2}},
             Case{1024, 1023, {2, 512}},
             // What the equal chunks leave is cut again when it exceeds a slot.
             Case{1000, 26, {64, 15, 1, 26, 1, 14}},
             Case{64, 0, {64, 1}},
         })
    {
        SCOPED_TRACE(std::to_string(c.vector) + "/" + std::to_string(c.slot));
        const ChunkPlan plan(c.vector, c.slot);
        std::vector<int> runs;
        int sum = 0;
        for (int i = 0; i < plan.count(); ++i)
        {
            const int n = plan.length(i);
            sum += n;
            if (!runs.empty() && runs.back() == n)
                ++runs[runs.size() - 2];
            else
                runs.insert(runs.end(), {1, n});
        }
        EXPECT_EQ(runs, c.chunks);
        EXPECT_EQ(sum, c.vector);
    }
}

TEST_F(PhrasePlayerTest, NewSlotStartsOneSampleBeforeItsCountedBoundary)
{
    Tap* a = tap("a", offsetRamp);
    RKxBoL* x = bol("x", {a});
    auto player = playing(phrase(1, {x, x}));

    // Chunks of 100 end exactly where slots end: the chunk steps at its last sample.
    const std::vector<float> out = play(*player, 2100, 100);
    EXPECT_EQ(out[0], 1000.0f / 32768);
    EXPECT_EQ(out[1], 1001.0f / 32768);
    EXPECT_EQ(out[998], 0.0f); // the end of the fade
    EXPECT_EQ(out[999], 1000.0f / 32768);
    EXPECT_EQ(out[1000], 1001.0f / 32768);
    EXPECT_EQ(out[1999], 1000.0f / 32768);
    EXPECT_EQ(reports.lines, (Strings{"phrase p", "1 x", "2 x", "1 x"}));
}

TEST_F(PhrasePlayerTest, VoicesFadeOutOnlyBeforeTheirOwnRestart)
{
    // Voice 0 restarts in the next slot and fades; voice 1 rings on unfaded.
    Tap* a = tap("a", testsupport::steady(0.25f));
    Tap* b = tap("b", testsupport::steady(0.5f));
    auto player = playing(phrase(1, {bol("ab", {a, b}), bol("a", {a})}));

    const std::vector<float> out = play(*player, 1100, 100);
    struct Case
    {
        int t;
        float fade; // of voice 0
    };
    // Earlier chunks count to the boundary at 1000, the chunk with the step to 999.
    for (const Case& c : {Case{487, 1.0f}, Case{488, 511.0f / 512}, Case{899, 100.0f / 512},
                          Case{900, 98.0f / 512}, Case{997, 1.0f / 512}, Case{998, 0.0f}})
    {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(out[c.t], 0.25f * c.fade + 0.5f);
    }
    EXPECT_EQ(out[999], 0.75f);
    EXPECT_EQ(out[1099], 0.75f);
}

TEST_F(PhrasePlayerTest, SilentPartsAreZeroedAndSilentChunksLeftAlone)
{
    Tap* a = tap("a", testsupport::steady(0.5f));
    auto player = playing(phrase(1, {nullptr, bol("a", {a})}));

    // The rest renders nothing; in the chunk of the step only the new slot sounds.
    const std::vector<float> out = play(*player, 1100, 100, kOn, 7.0f);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[899], 7.0f);
    EXPECT_EQ(out[900], 0.0f);
    EXPECT_EQ(out[998], 0.0f);
    EXPECT_EQ(out[999], 0.5f);

    // Every instrument switched off: nothing is written.
    const std::vector<float> off = play(*player, 500, 100, kOff, 7.0f);
    EXPECT_EQ(off, std::vector<float>(500, 7.0f));
}

TEST_F(PhrasePlayerTest, BeatReportsFollowTheTempo)
{
    // Four beats of four slots; the label of a beat joins its bols' names up to '_'.
    RKxBoL* ab = bol("ab_x", {});
    RKxBoL* y = bol("_y", {});
    RKxBoL* cd = bol("cd", {});
    RKxBoL* dha = bol("dha", {});
    RKxBoL* ring = bol("", {});
    TaalPhrase* p = phrase(4, {ab, nullptr, y, cd, dha, ring, ring, ring, //
                               dha, ring, cd, ring, nullptr, nullptr, nullptr, nullptr});
    struct Case
    {
        float tempo;
        Strings lines;
    };
    for (const Case& c : {
             Case{300, {"1 ab--cd", "2 dha", "3 dha-cd-", "4 ----"}},
             Case{400, {"1 ", "2 ", "3 ", "4 "}},
             Case{501, {"1 ab--cd", "stop"}},
         })
    {
        SCOPED_TRACE(c.tempo);
        auto player = playing(p, c.tempo);
        reports.lines.clear();
        // One cycle: the next one starts a sample before 16 slots.
        play(*player, 16 * player->samplesPerSlot - 2, 10);
        EXPECT_EQ(reports.lines, c.lines);
    }
    EXPECT_STREQ(p->labelCache[0], "ab--cd");
}

TEST_F(PhrasePlayerTest, VoicePoolGrowsToTheLargestBolUpToNine)
{
    Tap* a = tap("a", testsupport::steady(0.5f), 10);
    RKxP player;
    player.setSampleRate(kRate);
    player.tempo = 60.0f; // slots longer than their fade
    const auto uses = [&](int taps)
    {
        player.switchPhrase(taal(1), phrase(1, {bol("b", std::vector<Tap*>(taps, a))}));
        return std::vector<int>{player.voiceCount, player.voicesInUse};
    };
    EXPECT_EQ(uses(3), (std::vector<int>{3, 3}));
    EXPECT_EQ(uses(2), (std::vector<int>{3, 2}));
    EXPECT_EQ(uses(12), (std::vector<int>{9, 9}));

    // All nine sound; the taps past them are not played.
    std::vector<float> out(10);
    ASSERT_TRUE(player.renderChunk(out.data(), 10, 1.0f, kFaders, kOn));
    EXPECT_EQ(out[0], 4.5f);
}

TEST_F(PhrasePlayerTest, TapsStayLoadedWhilePlayersUseThem)
{
    Tap* only = tap("only", testsupport::steady(0.5f), 10);
    Tap* shared = tap("shared", testsupport::steady(0.5f), 10);
    Tap* other = tap("other", testsupport::steady(0.5f), 10);
    TaalPhrase* p = phrase(1, {bol("ps", {only, shared}), bol("s", {shared})});
    TaalPhrase* q = phrase(1, {bol("qs", {other, shared})});

    auto player = std::make_unique<RKxP>();
    player->switchPhrase(taal(2), p);
    EXPECT_EQ(shared->useCount, 2);
    ASSERT_NE(only->sound, nullptr);
    const BufferAudio* sharedSound = shared->sound;

    player->switchPhrase(taal(1), q);
    EXPECT_EQ(only->useCount, 0);
    EXPECT_EQ(only->sound, nullptr);
    EXPECT_EQ(only->loaded, 0);
    EXPECT_EQ(shared->sound, sharedSound);
    EXPECT_EQ(shared->useCount, 1);

    player->switchPhrase(taal(2), p);
    EXPECT_NE(only->sound, nullptr);
    EXPECT_EQ(other->sound, nullptr);

    // A player that goes while another plays: the tap they share stays, the other goes.
    auto survivor = std::make_unique<RKxP>();
    survivor->switchPhrase(taal(1), q);
    player.reset();
    EXPECT_EQ(only->sound, nullptr);
    EXPECT_NE(shared->sound, nullptr);
    EXPECT_EQ(shared->useCount, 1);

    survivor.reset();
    for (const Tap* t : {only, shared, other})
    {
        EXPECT_EQ(t->useCount, 0) << t->name;
        EXPECT_EQ(t->sound, nullptr) << t->name;
    }
}

TEST_F(PhrasePlayerTest, APhraseReplacedBeforeItIsTakenUpLeavesNothingBehind)
{
    Tap* first = tap("first", testsupport::steady(0.5f), 10);
    Tap* second = tap("second", testsupport::steady(0.5f), 10);
    TaalPhrase* wide = phrase(1, {bol("w", {first, first, first})});
    TaalPhrase* narrow = phrase(1, {bol("n", {second, second})});
    RKxP player;
    // The pool made for the wide phrase goes with it: the narrow one gets its own.
    ASSERT_TRUE(player.prepareSwitch(taal(1), wide));
    EXPECT_NE(first->sound, nullptr);
    ASSERT_TRUE(player.prepareSwitch(taal(1), narrow));
    EXPECT_EQ(first->useCount, 0);
    EXPECT_EQ(first->sound, nullptr);
    ASSERT_TRUE(player.takeUp());
    EXPECT_EQ((std::vector<int>{player.voiceCount, player.voicesInUse}), (std::vector<int>{2, 2}));
    EXPECT_FALSE(player.takeUp()) << "taken once";

    player.switchPhrase(taal(1), wide);
    EXPECT_EQ((std::vector<int>{player.voiceCount, player.voicesInUse}), (std::vector<int>{3, 3}));
    EXPECT_EQ(second->useCount, 0);
    EXPECT_EQ(second->sound, nullptr);
    float out[10];
    ASSERT_TRUE(player.renderChunk(out, 10, 1.0f, kFaders, kOn));
    EXPECT_EQ(out[0], 1.5f);
}

TEST_F(PhrasePlayerTest, AFasterTempoEndsALongSlotAtTheNextChunk)
{
    Tap* a = tap("a", offsetRamp);
    auto player = playing(phrase(1, {bol("a", {a}), bol("a", {a})}));
    play(*player, 600, 100);

    player->tempo = 110.0f;
    player->followTempo();
    EXPECT_EQ(player->samplesPerSlot, 545);
    EXPECT_EQ(player->elapsed, 545);
    std::vector<float> out(100);
    player->renderChunk(out.data(), 100, 1.0f, kFaders, kOn);
    EXPECT_EQ(out[0], 1000.0f / 32768);
    EXPECT_EQ(player->slot, 2);
}

} // namespace

// A voice at gain 0 skips its kernel only where the mix comes out bit for bit as
// rendering it would, or as silence where the mix would hold only zeros: beside a
// mix of -0.0 it is rendered.
TEST_F(PhrasePlayerTest, SilentVoicesMixBitForBitAsRendered)
{
    Tap* wave = tap("wave", [](int, int f) { return static_cast<float>(std::sin(0.07 * f)) / 2; });
    Tap* quiet = tap("quiet", testsupport::steady(0.0f), 1500);
    Tap* other =
        tap("other", [](int, int f) { return static_cast<float>(std::cos(0.03 * f)) / 3; });
    struct Case
    {
        const char* what;
        float level;
        float faders[3];
    } cases[] = {
        {"one voice at 0 between two sounding", 1.0f, {0.5f, 0.0f, 0.25f}},
        {"the sounding voice mixes -0.0", 1.0f, {0.0f, -1.0f, 0.0f}},
        {"the level at 0: no other voice", 0.0f, {0.5f, 1.0f, 0.25f}},
        {"the level at 0: rendering would give -0.0", 0.0f, {-1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float faders[RKxP::kMaxVoices] = {};
        std::copy(c.faders, c.faders + 3, faders);
        std::vector<float> out[2];
        std::vector<int> mixStarts; // each part of a chunk is a mix of its own
        for (int skipping = 0; skipping <= 1; ++skipping)
        {
            StringPlayer::allowSkipping(skipping == 1);
            auto player =
                playing(phrase(2, {bol("wqo", {wave, quiet, other}), bol("qw", {quiet, wave}),
                                   nullptr, bol("wqo", {wave, quiet, other})}),
                        100.0f);
            out[skipping].assign(5000, 7.0f);
            mixStarts.clear();
            for (int t = 0; t < 5000; t += 64)
            {
                const int n = std::min(64, 5000 - t);
                const int remaining = player->samplesPerSlot - player->elapsed;
                mixStarts.push_back(t);
                if (player->elapsed + n >= player->samplesPerSlot && remaining > 1)
                    mixStarts.push_back(t + remaining - 1);
                player->renderChunk(out[skipping].data() + t, n, c.level, faders, kOn);
            }
        }
        StringPlayer::allowSkipping(true);
        mixStarts.push_back(5000);
        for (size_t k = 0; k + 1 < mixStarts.size(); ++k)
        {
            const int t = mixStarts[k];
            ASSERT_TRUE(testsupport::sameMix(out[0].data() + t, out[1].data() + t,
                                             static_cast<size_t>(mixStarts[k + 1] - t)))
                << "mix at " << t;
        }
    }
}
