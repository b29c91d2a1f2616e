#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelText.h"
#include "TaalBookFixture.h"
#include "taal/RKxG.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"

using taaltest::TaalBookTest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

using Part = RKxG::TuningPart;

class GeneratorTest : public TaalBookTest
{
protected:
    void SetUp() override
    {
        TaalBookTest::SetUp();
        generator = std::make_unique<RKxG>(0, false, 1001, book);
    }
    void TearDown() override
    {
        generator.reset();
        TaalBookTest::TearDown();
    }

    // What the audio thread does with a selection text: take it, switch, render a little.
    void play(const char* selection)
    {
        generator->setStringParameter(0, selection);
        ASSERT_TRUE(generator->switchToPendingSelection());
        const RKxG::MixSettings mix = generator->mixSettings();
        float out[64];
        generator->player.renderChunk(out, 64, mix.level, mix.faders, mix.switches);
    }

    const StringPlayer& voice(int k) const { return *generator->player.voices[k]; }

    std::unique_ptr<RKxG> generator;
};

TEST_F(GeneratorTest, ParameterKeysAndIndexesBothWays)
{
    EXPECT_EQ(generator->getParameterCount(), 55);
    EXPECT_EQ(generator->getStringParameterCount(), 1);
    for (long i = 0; i < 55; ++i)
        EXPECT_EQ(generator->getParameterIndex(generator->getParameterUID(i)), i) << i;
    struct Case
    {
        long index;
        const char* key;
        const char* shortName;
        const char* unit;
    };
    for (const Case& c :
         {Case{0, "PR_RK_QUALITY", "Quality", ""}, Case{4, "PR_RK_G_BPM", "BPM", "beat/min"},
          Case{5, "PR_RK_G_FADER", "Level", "db"}, Case{6, "PR_RK_INST1_ON", "Inst. 1 On/Off", ""},
          Case{23, "PR_RK_INST9_FADER", "Inst. 9 Fader", "db"},
          Case{24, "PR_RK_1_SEMI", "Semis1", "semitones"},
          Case{50, "PR_RK_9_TENTH", "Tenth9", "tenths"},
          Case{51, "PR_RK_GT_SEMI", "Global Semis", "semitones"},
          Case{54, "PR_RK_LAYA_FOLLOW", "Follow tempo", ""}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(generator->getParameterUID(c.index), c.key);
        const ParameterDescriptor& d = generator->descriptors[c.index];
        EXPECT_EQ(d.index, c.index);
        EXPECT_STREQ(d.shortName, c.shortName);
        EXPECT_STREQ(d.unit, c.unit);
    }
    const ParameterDescriptor& bpm = generator->descriptors[4];
    EXPECT_EQ((std::vector<int>{bpm.kind, bpm.minimum, bpm.maximum, bpm.step, bpm.bigStep}),
              (std::vector<int>{10, 20, 600, 1, 10}));
    EXPECT_EQ(generator->descriptors[5].kind, 0);
    EXPECT_STREQ(generator->descriptors[25].longName, "String 1 Cents");
    EXPECT_EQ(generator->getStringParameterIndex("SPR_RK_TAAL"), 0);

    taaltest::quietConsole();
    EXPECT_STREQ(generator->getParameterUID(55), "UNKNOWN");
    EXPECT_STREQ(generator->getParameterUID(-1), "UNKNOWN");
    EXPECT_EQ(generator->getParameterIndex("pr_rk_g_bpm"), -1);
    EXPECT_STREQ(generator->getStringParameterUID(1), "UNKNOWN");
    EXPECT_EQ(generator->getStringParameterIndex("SPR_RK_PHRASE"), -1);
    EXPECT_EQ(errorLines(),
              (Strings{"No parameter with index=55", "No parameter with index=-1",
                       "No parameter with UID=pr_rk_g_bpm", "No parameter string with index=1",
                       "No parameter with UID=SPR_RK_PHRASE"}));
}

TEST_F(GeneratorTest, ParametersSetReadAndShow)
{
    struct Case
    {
        long index;
        float value;
        float read;
        const char* shown;
    };
    for (const Case& c : {
             Case{0, 1.95f, 2, "2"},
             Case{0, 1.5f, 1, "1"},
             Case{0, 3, 0, "0"},
             Case{4, 0.5f, 1, "1.000000"},
             Case{4, NAN, 1, "1.000000"},
             Case{4, 700, 700, "700.000000"},
             Case{4, 3e38f, 3e38f, nullptr}, // shown whole, in the room given
             Case{5, 2, 2, "2.00"},
             Case{6, 0.5f, 0, "OFF"},
             Case{6, 0.51f, 1, "ON"},
             Case{7, 0.25f, 0.25f, "0.25"},
             Case{2, 12.95f, 13, "13"},
             Case{2, -2.95f, -3, "-3"},
             Case{1, 70000, 4464, "4464"}, // cut to 16 bits
             Case{49, 7, 7, "7"},          // instrument 9's cents
             Case{53, -5, -5, "-5"},
             Case{54, 0, 0, "No laya follow tempo"},
             Case{55, 1, 0, ""},
         })
    {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        RKxG g(0, false, 1001, book);
        g.setParameter(c.index, c.value);
        EXPECT_EQ(g.getParameter(c.index), c.read);
        char text[64] = "untouched";
        g.getParameterDisplay(c.index, text, sizeof text);
        if (c.shown != nullptr)
            EXPECT_STREQ(text, c.shown);
        else
            EXPECT_EQ(std::string(text).find(".000000"), std::string(text).size() - 7);
    }
    char text[64];
    generator->getParameterDisplay(54, text, sizeof text);
    EXPECT_STREQ(text, "Laya follow tempo");
    generator->getParameterDisplay(4, text, 4);
    EXPECT_STREQ(text, "120");
    EXPECT_STREQ(generator->versionText, "1.0.0");
    // Undefined by the patch until it sends them: every instrument sounds at 1.0.
    const RKxG::MixSettings mix = generator->mixSettings();
    EXPECT_EQ(mix.level, 1.0f);
    EXPECT_EQ(mix.faders[8], 1.0f);
    EXPECT_EQ(mix.switches[8], 1);
}

TEST_F(GeneratorTest, SelectionTextsNameATaalAndAPhrasePosition)
{
    struct Case
    {
        const char* text;
        const char* taal; // null: nothing selected
        int phrase;
    };
    for (const Case& c : {
             Case{"S-One-C@1", "S-One-C", 1},
             Case{"S-One-C@", "S-One-C", 0},
             Case{"S-One-C@1abc", "S-One-C", 1},
             Case{"S-A@B-C@0", "S-A@B-C", 0},
             Case{"S-One-C@2", nullptr, 0},
             Case{"S-One-C@-1", nullptr, 0},
             Case{"S-One-C@99999999999999999999", nullptr, 0},
             Case{"S-One-C", nullptr, 0},
             Case{"Nothing@0", nullptr, 0},
         })
    {
        SCOPED_TRACE(c.text);
        RKxG g(0, false, 1001, book);
        g.setStringParameter(0, c.text);
        EXPECT_EQ(g.hasPendingSelection(), c.taal != nullptr);
        RKxTL* taal = nullptr;
        TaalPhrase* phrase = nullptr;
        EXPECT_EQ(g.pendingSelection(&taal, &phrase), c.taal != nullptr);
        if (c.taal == nullptr)
            continue;
        EXPECT_STREQ(taal->name, c.taal);
        EXPECT_EQ(phrase->index, c.phrase);
    }

    EXPECT_EQ(generator->getStringParameter(0), nullptr);
    EXPECT_STREQ(generator->getStringParameter(3), "");
    generator->setStringParameter(1, "S-One-C@1");
    EXPECT_FALSE(generator->hasPendingSelection());
    play("S-One-C@1");
    EXPECT_STREQ(generator->getStringParameter(0), "S-One-C@1");
    EXPECT_FALSE(generator->hasPendingSelection());
}

TEST_F(GeneratorTest, ASelectionLoadsItsTapsOnceEvenWhenASoundIsMissing)
{
    const Tap* lost = static_cast<const Tap*>(book->taps->item); // the last entry comes first
    ASSERT_STREQ(lost->name, "lost");
    generator->setStringParameter(0, "S-Two-C@0");
    EXPECT_EQ(lost->loaded, 1);
    EXPECT_EQ(lost->sound, nullptr);
    const std::size_t reported = errorLines().size();
    EXPECT_GT(reported, 0u);
    generator->setStringParameter(0, "S-Two-C@0");
    ASSERT_TRUE(generator->switchToPendingSelection());
    EXPECT_EQ(errorLines().size(), reported);
}

TEST_F(GeneratorTest, TuningsReachTheVoicesAtTheNextVector)
{
    play("S-One-C@0");                                      // two voices, each holding a sound
    generator->setParameter(2, 13);                         // main cents
    generator->setParameter(52, 10);                        // global cents
    generator->setInstrumentTuning(1, Part::Semitones, 12); // instrument 2
    generator->setInstrumentTuning(9, Part::Semitones, 5);  // no such instrument
    generator->setQuality(2);
    EXPECT_EQ(generator->totalTuning.cents, 23.0f);
    EXPECT_EQ(voice(0).ratio, 1.0);
    EXPECT_EQ(voice(1).quality, 0);

    generator->applyVoiceSettings();
    const float total = generator->totalTuning.ratio();
    const float second = total * generator->instrumentTuning[1].ratio();
    EXPECT_GT(total, 1.0f);
    EXPECT_EQ(voice(0).ratio, static_cast<double>(total));
    EXPECT_EQ(voice(1).ratio, static_cast<double>(second));
    EXPECT_EQ(voice(1).increment, static_cast<double>(second * 44100.0f / 44100.0f));
    EXPECT_EQ(voice(1).quality, 2);

    // The main and transposition semitones add in 16 bits, held at the end of the range
    // rather than wrapped round.
    generator->setMainTuning(Part::Semitones, 30000);
    generator->setGlobalTuning(Part::Semitones, 30000);
    EXPECT_EQ(generator->totalTuning.semitones, 32767);

    // Voices that a switch makes take the tunings as they stand.
    RKxG later(0, false, 1001, book);
    later.setGlobalTuning(Part::Semitones, 2);
    later.setStringParameter(0, "S-One-C@0");
    ASSERT_TRUE(later.switchToPendingSelection());
    EXPECT_EQ(later.totalTuning.semitones, 2);
    EXPECT_EQ(later.player.voices[1]->ratio, static_cast<double>(later.totalTuning.ratio()));
}

} // namespace
