#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ModelText.h"
#include "taal/DefinitionLists.h"
#include "taal/LayaList.h"
#include "taal/RKxBN.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLM.h"
#include "taal/RKxBoLoL.h"
#include "taal/RKxLyD.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/NamedObj.h"

using namespace taaltest;
using testsupport::errorLines;
using testsupport::TempFolder;
using testsupport::writeSpcmi;
using Strings = std::vector<std::string>;

namespace
{

// A book of two taps, ta and ge, and the given bols block content.
std::unique_ptr<RKxBN> withBols(const std::string& bols)
{
    auto book = std::make_unique<RKxBN>("TAALS");
    book->load(("d { taps { tap { n = \"ta\" sf = \"\" i = \"right\" } "
                "tap { n = \"ge\" sf = \"\" i = \"left\" } } bols { " +
                bols + " } }")
                   .c_str());
    return book;
}

Strings defaultBols(const RKxBN& book)
{
    Strings out;
    forEachItem<RKxBoL>(book.bols->defaultBols, [&](RKxBoL* b) { out.push_back(bolText(b)); });
    return out;
}

class VocabularyTest : public ::testing::Test
{
protected:
    void SetUp() override { quietConsole(); }
};

struct BolCase
{
    const char* bol;   // the keys of one bol entry
    const char* slots; // bolText of what it reads into; "" when it is skipped
};

const std::vector<BolCase> kBols = {
    {"s = 3 n = \"x\" t = \"ta/6;;ge/-6\"", "x[ta/2;-/1;ge/0.5]"},
    {"s = 1 n = \"x\" t = \"ge/-3\"", "x[ge/0.707107]"},
    {"s = 1 n = \"x\" t = \"ta/1.5\"", "x[ta/1.18921]"},
    // No usable step: gain 1.
    {"s = 4 n = \"x\" t = \"ta/0;ta/;ta;ta/x\"", "x[ta/1;ta/1;ta/1;ta/1]"},
    {"s = 3 n = \"x\" t = \"ta/nan;ta/inf;ge/1000\"", "x[ta/1;ta/1;ge/1]"},
    // Gains beyond the bound of every level (2^10 and 2^116) are none either.
    {"s = 3 n = \"x\" t = \"ta/54;ta/60;ge/700\"", "x[ta/512;ta/1;ge/1]"},
    // Tap names are not trimmed; a slot without its tap keeps its gain.
    {"s = 2 n = \"x\" t = \"ta /3;ge\"", "x[-/1.41421;ge/1]"},
    {"s = 1 n = \"x\" t = \"\"", "x[-/1]"},
    // Slots end at s; a short t leaves the rest silent.
    {"s = 2 n = \"x\" t = \"ta;ge;ta;ta\"", "x[ta/1;ge/1]"},
    {"s = 3 n = \"x\" t = \"ge\"", "x[ge/1;-/1;-/1]"},
    {"s = 0 n = \"x\" t = \"ta\"", "x[]"},
    // Only nine slots have voices to play them.
    {"s = 10 n = \"x\" t = \"ta;ta;ta;ta;ta;ta;ta;ta;ta;ge/6\"",
     "x[ta/1;ta/1;ta/1;ta/1;ta/1;ta/1;ta/1;ta/1;ta/1;-/2]"},
    // A name written without a value is the empty name.
    {"s = 1 n = t = \"ta\"", "[ta/1]"},
    {"s = -1 n = \"x\" t = \"ta\"", ""},
    {"s = 2147483647 n = \"x\" t = \"ta\"", ""},
    {"s = 2.0 n = \"x\" t = \"ta\"", ""},
    {"s = \"2\" n = \"x\" t = \"ta\"", ""},
    {"n = \"x\" t = \"ta\"", ""},
    {"s = 1 t = \"ta\"", ""},
    {"s = 1 n = \"x\"", ""},
    {"s = 1 n = \"x\" t = 5", ""},
};

TEST_F(VocabularyTest, BolSlotsAndGains)
{
    for (const BolCase& c : kBols)
    {
        SCOPED_TRACE(c.bol);
        EXPECT_EQ(defaultBols(*withBols(std::string("bol { ") + c.bol + " }")),
                  *c.slots ? Strings{c.slots} : Strings{});
    }
}

TEST_F(VocabularyTest, SlotsCopyTheInstrumentOfTheirTap)
{
    auto book = withBols("bol { s = 3 n = \"dha\" t = \"ta;nothing;ge\" }");
    const RKxBoL* dha = findByName<RKxBoL>(book->bols->defaultBols, "dha");
    ASSERT_EQ(dha->instrument.count, 3);
    EXPECT_STREQ(dha->instrument.names[0], "right");
    EXPECT_EQ(dha->instrument.names[1], nullptr);
    EXPECT_STREQ(dha->instrument.names[2], "left");
}

TEST_F(VocabularyTest, EntriesStandInReverseTextOrderAndTheLaterNameWins)
{
    RKxBN book("TAALS");
    book.load(R"(d {
        taps {
            tap { n = "ta" sf = "first" i = "r" }
            tap { n = "ge" sf = "g" i = "l" p = "loud" }
            tap { n = "ta" sf = "second" i = "r" p = 2 }
            tap { sf = "no name" i = "r" }
            tap { n = "no sound" i = "r" }
            tap = 1
            tap { n = "empty" sf = i = "r" p = 0.25 }
        }
        bols {
            bol { s = 1 n = "dha" t = "ta" }
            bol { s = 2 n = "dha" t = "ta;ge" }
        }
    })");
    EXPECT_EQ(names(book.taps), (Strings{"empty", "ta", "ge", "ta"}));
    const Tap* ta = findByName<Tap>(book.taps, "ta");
    EXPECT_STREQ(ta->soundFile, "second");
    EXPECT_EQ(ta->p, 2.0f);
    EXPECT_EQ(findByName<Tap>(book.taps, "ge")->p, 0.0f);
    const Tap* empty = findByName<Tap>(book.taps, "empty");
    EXPECT_STREQ(empty->soundFile, "");
    EXPECT_EQ(empty->p, 0.25f);
    const RKxBoL* dha = findByName<RKxBoL>(book.bols->defaultBols, "dha");
    EXPECT_EQ(bolText(dha), "dha[ta/1;ge/1]");
    EXPECT_STREQ(dha->taps[0]->soundFile, "second");
}

TEST_F(VocabularyTest, LayaSpecificBlocksAreSortedByLaya)
{
    auto book = withBols(R"(bol { s = 1 n = "ta" t = "ta" }
        laya_specific_bols { laya_id = "slow" bol { s = 1 n = "ta" t = "ge" } }
        laya_specific_bols { bol { s = 1 n = "ta" t = "ge" } }
        laya_specific_bols { laya_id = 3 bol { s = 1 n = "ta" t = "ge" } }
        laya_specific_bols = 1
        laya_specific_bols {
            laya_id = "fast"
            bol { s = 1 n = "na" t = "ta" }
            laya_specific_bols { laya_id = "inner" bol { s = 1 n = "in" t = "ta" } }
        }
        laya_specific_bols { laya_id = "fast" bol { s = 1 n = "second" t = "ta" } })");
    EXPECT_EQ(names(book->bols->layaBols), (Strings{"fast", "fast", "slow"}));
    // Equal ids keep the visiting order: the later block first.
    EXPECT_EQ(names(itemAt<RKxBoLoL>(book->bols->layaBols, 0)->bols), Strings{"second"});
    EXPECT_EQ(names(itemAt<RKxBoLoL>(book->bols->layaBols, 1)->bols), Strings{"na"});
    EXPECT_EQ(names(book->bols->defaultBols), Strings{"ta"});
}

TEST_F(VocabularyTest, LayasAreSortedAndReachToTheNext)
{
    struct Case
    {
        const char* tempos;
        Strings layas; // id:min-max
        int minimum, maximum;
    };
    const std::vector<Case> cases = {
        {R"(tempo { id = "m" name = "M" min = 60 } tempo { id = "f" name = "F" min = 120 }
            tempo { id = "s" name = "S" min = 30 })",
         {"s:30-60", "m:60-120", "f:120-120"},
         30,
         120},
        {"", {}, 9999, 0},
        // Equal minimums stand in reverse text order.
        {R"(tempo { id = "a" name = "A" min = 50 } tempo { id = "b" name = "B" min = 50 })",
         {"b:50-50", "a:50-50"},
         50,
         50},
        {R"(tempo { id = "r" name = "R" min = 60.0 } tempo { id = "x" min = 10 }
            tempo { name = "N" min = 10 } tempo { id = "k" name = "K" min = 70 })",
         {"k:70-70"},
         70,
         70},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tempos);
        RKxBN tempos("TAALS");
        tempos.load((std::string("d { tempos { ") + c.tempos + " } }").c_str());
        Strings layas;
        forEachItem<RKxLyD>(tempos.tempos,
                            [&](RKxLyD* l)
                            {
                                layas.push_back(std::string(l->id) + ":" +
                                                std::to_string(l->minTempo) + "-" +
                                                std::to_string(l->maxTempo));
                            });
        EXPECT_EQ(layas, c.layas);
        EXPECT_EQ(tempos.tempos->minimum, c.minimum);
        EXPECT_EQ(tempos.tempos->maximum, c.maximum);
    }
}

TEST(SortedInsert, EqualNamesKeepTheirOrderAndTheHeadStays)
{
    list l;
    NamedObj b1("b"), a("a"), b2("b"), c("c"), b3("b");
    for (NamedObj* item : {&b1, &c, &a, &b2, &b3})
        insertSortedByName(&l, item, true);
    std::vector<NamedObj*> order;
    forEachItem<NamedObj>(&l, [&](NamedObj* item) { order.push_back(item); });
    EXPECT_EQ(order, (std::vector<NamedObj*>{&a, &b1, &b2, &b3, &c}));

    list down;
    for (NamedObj* item : {&b1, &c, &a, &b2})
        insertSortedByName(&down, item, false);
    order.clear();
    forEachItem<NamedObj>(&down, [&](NamedObj* item) { order.push_back(item); });
    EXPECT_EQ(order, (std::vector<NamedObj*>{&c, &b1, &b2, &a}));
}

TEST_F(VocabularyTest, TapSoundsLoadOnceUntilUnloaded)
{
    Tap none("n", "", "r", 0.0f);
    none.ensureLoaded();
    EXPECT_EQ(none.loaded, 1);
    EXPECT_EQ(none.sound, nullptr);
    EXPECT_EQ(errorLines(), Strings{});

    const TempFolder sounds;
    const std::string path = sounds.file("tap.spcmi");
    ASSERT_TRUE(writeSpcmi(path, {0.5f, -0.5f, 0.25f, 0.0f}));
    Tap tap("t", path.c_str(), "r", 0.0f);
    tap.ensureLoaded();
    ASSERT_NE(tap.sound, nullptr);
    EXPECT_EQ(tap.sound->frames, 4);
    EXPECT_EQ(tap.sound->mono[0], 0.5f);
    tap.unload();
    EXPECT_EQ(tap.sound, nullptr);
    EXPECT_EQ(tap.loaded, 0);
    tap.ensureLoaded();
    EXPECT_NE(tap.sound, nullptr);

    // A sound that cannot be read is tried once, then again after an unload.
    Tap missing("m", sounds.file("missing.spcmi").c_str(), "r", 0.0f);
    missing.ensureLoaded();
    missing.ensureLoaded();
    EXPECT_EQ(missing.loaded, 1);
    EXPECT_EQ(missing.sound, nullptr);
    const std::size_t once = errorLines().size();
    EXPECT_GE(once, 1u);
    missing.unload();
    missing.ensureLoaded();
    EXPECT_EQ(errorLines().size(), 2 * once);
}

} // namespace

namespace
{

// Numbers of the definitions and of the phrase notation read alike under any locale.
TEST_F(VocabularyTest, StepsReadTheSameUnderADecimalCommaLocale)
{
    setenv("LOCPATH", TAAL_TEST_LOCALES, 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        unsetenv("LOCPATH");
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "no locale with a decimal comma";
    }
    ASSERT_EQ(std::strtof("1.5", nullptr), 1.0f);
    RKxBN book("TAALS");
    book.load(R"(d { taps { tap { n = "ta" sf = "" i = "r" } }
        bols { bol { s = 1 n = "ta" t = "ta/1.5" } }
        taals { taal { name = "n" beats = 1 description = "" style = "s" category = "c"
                       phrase { name = "p" content = "ta/1.5" } } } })");
    std::setlocale(LC_ALL, "C");
    const float quarterStep = 1.18920712f;
    EXPECT_FLOAT_EQ(findByName<RKxBoL>(book.bols->defaultBols, "ta")->gains[0], quarterStep);
    ASSERT_NE(book.findTaal("s-n-c"), nullptr);
    EXPECT_FLOAT_EQ(book.findTaal("s-n-c")->getPhrase(0)->gains[0], quarterStep);
}

} // namespace
