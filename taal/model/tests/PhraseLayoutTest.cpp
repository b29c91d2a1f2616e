/*
 * Reads single phrases against two small books and checks how their beats are spread over slots,
 * labelled, matched with bols and shown as text. The books differ in one thing, the empty-name
 * bol, which decides what a slot between strokes holds. Helpers wrap keys or a content in a phrase
 * entry and read it for a given number of beats, without a taal around it. The phrases point at
 * bols and layas of the books, so the books must outlive them.
 */
#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ModelText.h"
#include "structtext/_fdvs.h"
#include "taal/DefinitionLists.h"
#include "taal/ParsedBeatSequence.h"
#include "taal/RKxBN.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLM.h"
#include "taal/TaalPhrase.h"
#include "taal/TaalReaderDriver.h"

using namespace taaltest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

// Bols named after their one tap, the empty-name bol when withEmpty, and a laya
// "fast" whose own dha plays ge.
std::string vocabulary(bool withEmpty)
{
    std::string bols;
    for (const char* name : {"dha", "ge", "na", "ti", "ra", "ki", "ta", "dhin", "dhin_2"})
        bols += std::string("bol { s = 1 n = \"") + name + "\" t = \"tap\" } ";
    if (withEmpty)
        bols += "bol { s = 1 n = \"\" t = \"\" } ";
    return "d { tempos { tempo { id = \"fast\" name = \"Fast\" min = 160 } } "
           "taps { tap { n = \"tap\" sf = \"\" i = \"r\" } } "
           "bols { " +
           bols +
           "laya_specific_bols { laya_id = \"fast\" bol { s = 1 n = \"dha\" t = \"\" } } } }";
}

class PhraseLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quietConsole();
        withEmpty.load(vocabulary(true).c_str());
        withoutEmpty.load(vocabulary(false).c_str());
    }

    // The phrase entry with these keys, read for a taal of beats beats.
    std::unique_ptr<TaalPhrase> read(const std::string& keys, int beats, const RKxBN& book)
    {
        // The entry is freed when this function returns, so the phrase has to hold its own copies
        // of the name and the other texts.
        std::unique_ptr<_fdvs> entry(parseDefinitions(("phrase { " + keys + " }").c_str(), "t"));
        EXPECT_NE(entry, nullptr);
        return std::unique_ptr<TaalPhrase>(
            readPhrase(entry.get(), "Style-Taal-Category", beats, book.bols, book.tempos));
    }

    std::unique_ptr<TaalPhrase> content(const std::string& text, int beats, const RKxBN& book)
    {
        // The text goes between quotes as it is, so it must not contain a quote itself.
        return read("name = \"p\" content = \"" + text + "\"", beats, book);
    }

    RKxBN withEmpty{"TAALS"};
    RKxBN withoutEmpty{"TAALS"};
};

// A content whose beats have these bol counts.
std::string beatsOf(const std::vector<int>& counts)
{
    // Counts of {1, 2} become " ta; ta ta".
    std::string text;
    for (int c : counts)
    {
        if (!text.empty())
            text += ";";
        for (int i = 0; i < c; ++i)
            text += " ta";
    }
    return text;
}

TEST_F(PhraseLayoutTest, DivisionsMultiplyByEveryCountThatDoesNotDivide)
{
    struct Case
    {
        std::vector<int> counts;
        int divisions;
    };
    // The result is a common multiple but not always the least one: 4 and 6 give 24, not 12, while
    // 1, 2 and 4 give 4, not 8. In the last row 17 x 19 x 23 x 29 = 215441 is over the bound and
    // comes back as the bound plus one.
    const std::vector<Case> cases = {
        {{1, 2, 4}, 4},
        {{2, 3}, 6},
        {{3, 4}, 12},
        {{4, 6}, 24},
        {{6, 4, 3}, 24},
        {{8, 6}, 48},
        {{5, 7, 9}, 315},
        // Far past any phrase: capped just above the largest one.
        {{17, 19, 23, 29}, static_cast<int>(kMaxPhraseSlots) + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(beatsOf(c.counts));
        std::unique_ptr<ParsedBeatSequence> parse(
            parsePhraseContent(beatsOf(c.counts).c_str(), "p"));
        ASSERT_NE(parse, nullptr);
        computeDivisions(parse.get());
        EXPECT_EQ(parse->divisions, c.divisions);
    }
}

TEST_F(PhraseLayoutTest, BeatsAreSpreadEvenlyOverTheirSlots)
{
    struct Case
    {
        const char* content;
        int beats;
        Strings slots;
        Strings labels;
    };
    // In the first row the beats hold 1, 2 and 4 bols, which makes 4 divisions: ge starts at slot
    // 4 and na two slots later at 6. In the third row the steps -6, 6 and 0 give gains of 0.5, 2
    // and 1. A step of 1000 would mean 2^(1000/6), which is past the range of a float too.
    const std::vector<Case> cases = {
        {"dha; ge na; ti ra ki ta",
         3,
         {"dha", "", "", "", "ge", "", "na", "", "ti", "ra", "ki", "ta"},
         {"1", "1.2", "1.3", "1.4", "2", "2.2", "2.3", "2.4", "3", "3.2", "3.3", "3.4"}},
        {"sam: dha dha; dha", 2, {"dha", "dha", "dha", ""}, {"sam", "1.2", "2", "2.2"}},
        {"dhin/-6 dhin/6 dhin/0 dhin; - ta",
         2,
         {"dhin/0.5", "dhin/2", "dhin", "dhin", "", "", "ta", ""},
         {"1", "1.2", "1.3", "1.4", "2", "2.2", "2.3", "2.4"}},
        // A step too large for a float gives no gain at all, not an infinite one.
        {"dhin/1000000000000000000000000000000000000000000 dhin/1000",
         1,
         {"dhin", "dhin"},
         {"1", "1.2"}},
        // An unknown bol leaves its slot silent with its gain.
        {"dha nothing/6", 1, {"dha", "~/2"}, {"1", "1.2"}},
        {"a_long_label_kept_whole: dha", 1, {"dha"}, {"a_long_label_kept_whole"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content);
        std::unique_ptr<TaalPhrase> phrase = content(c.content, c.beats, withEmpty);
        ASSERT_NE(phrase, nullptr);
        EXPECT_EQ(slotTexts(*phrase), c.slots);
        EXPECT_EQ(labelTexts(*phrase), c.labels);
        EXPECT_EQ(phrase->slotCount, static_cast<int>(c.slots.size()));
        // A phrase read on its own has no place in a taal, so its index stays at -1; within a taal
        // it counts from 0.
        EXPECT_EQ(phrase->index, -1);
        EXPECT_EQ(phrase->maxTapsPerBol, -1);
    }
    // Beats of 4 and 6 bols: 24 divisions.
    std::unique_ptr<TaalPhrase> wide = content(beatsOf({4, 6}), 2, withEmpty);
    EXPECT_EQ(wide->divisions, 24);
    // Two beats of 24 slots, although 12 divisions would also fit both beats.
    EXPECT_EQ(wide->slotCount, 48);
}

TEST_F(PhraseLayoutTest, PhrasesThatCannotBeLaidOutAreNotRead)
{
    // Captured to keep messages of these reads out of the test output; the captured text is not
    // compared.
    testing::internal::CaptureStderr();
    // The content must have as many beats as the taal: three do not fill four.
    EXPECT_EQ(content("dha; dha; dha", 4, withEmpty), nullptr);
    EXPECT_EQ(content("dha;", 1, withEmpty), nullptr);
    EXPECT_EQ(read("content = \"dha\"", 1, withEmpty), nullptr);
    EXPECT_EQ(read("name = \"p\"", 1, withEmpty), nullptr);
    EXPECT_EQ(read("name = \"p\" content = 5", 1, withEmpty), nullptr);
    // None of the refusals above leaves a line on the console, unlike the one for too many slots
    // that follows.
    EXPECT_EQ(errorLines(), Strings{});
    // The capped division count is already above the bound before it is multiplied by the four
    // beats, so capping it still leads to a refusal.
    EXPECT_EQ(content(beatsOf({17, 19, 23, 29}), 4, withEmpty), nullptr);
    EXPECT_EQ(errorLines(),
              Strings{"Phrase p of taal Style-Taal-Category would have more than 65536 slots"});
    // 256 x 257 slots: one beat past the bound.
    EXPECT_EQ(content(beatsOf(std::vector<int>(257, 256)), 257, withEmpty), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(PhraseLayoutTest, TheLayaBlockComesBeforeTheDefaults)
{
    std::unique_ptr<TaalPhrase> fast =
        read("name = \"p\" content = \"dha ge\" laya_id = \"fast\"", 1, withEmpty);
    ASSERT_NE(fast->laya, nullptr);
    // Both dha bols carry the same name, so they are told apart by address: the phrase must point
    // at the very bol of the fast block.
    const RKxBoL* fastDha = fast->bols[0];
    EXPECT_EQ(fastDha, findPhraseBol(withEmpty.bols, fast->laya, "dha"));
    EXPECT_NE(fastDha, findByName<RKxBoL>(withEmpty.bols->defaultBols, "dha"));
    EXPECT_EQ(fast->bols[1], findByName<RKxBoL>(withEmpty.bols->defaultBols, "ge"));

    // A missing laya_id and an unknown one end the same way: laya is null, the phrase is still
    // read and its bols come from the defaults.
    for (const char* keys : {"name = \"p\" content = \"dha ge\"",
                             "name = \"p\" content = \"dha ge\" laya_id = \"nowhere\""})
    {
        std::unique_ptr<TaalPhrase> plain = read(keys, 1, withEmpty);
        EXPECT_EQ(plain->laya, nullptr);
        EXPECT_EQ(plain->bols[0], findByName<RKxBoL>(withEmpty.bols->defaultBols, "dha"));
    }
    EXPECT_EQ(findPhraseBol(nullptr, nullptr, "dha"), nullptr);
}

TEST_F(PhraseLayoutTest, KeysAreKeptAsWritten)
{
    std::unique_ptr<TaalPhrase> phrase =
        read("name = \"p\" content = \"dha\" divisions = \"1\" structure = \"X\" main_of_taal = 2",
             1, withEmpty);
    EXPECT_STREQ(phrase->name, "p");
    EXPECT_STREQ(phrase->divisionsText, "1");
    EXPECT_STREQ(phrase->structureText, "X");
    // The 2 written in the text is kept as 1, since isMain is a flag and not the number itself.
    EXPECT_EQ(phrase->isMain, 1);
    // A name key without a value counts as present and empty, so this phrase is read, while one
    // without the key is refused.
    std::unique_ptr<TaalPhrase> bare = read("name = content = \"dha\"", 1, withEmpty);
    EXPECT_STREQ(bare->name, "");
    EXPECT_STREQ(bare->divisionsText, "");
    EXPECT_EQ(bare->isMain, 0);
}

TEST_F(PhraseLayoutTest, DisplayText)
{
    struct Case
    {
        const char* content;
        int beats;
        bool emptyBol; // the vocabulary has the empty-name bol
        const char* display;
    };
    // With the empty-name bol, a dha followed by silent slots shows as "dha" alone; without it
    // those slots have no bol and their dashes stay. "dhin_2" is shown as "dhin" and an unknown
    // bol as a dash. In the last row dha is spread over three slots, yet no dashes follow it.
    const std::vector<Case> cases = {
        {"dha - - -", 1, true, "dha"},
        {"dha - - -", 1, false, "dha- - -"},
        {"dha - - ta", 1, true, "dha - - ta"},
        {"dha -; ge na", 2, false, "dha- | gena"},
        // A leading dash is not an item, so no blank follows it.
        {"- dha; ge", 2, true, "-dha | ge"},
        {"dhin_2 ta; nothing", 2, true, "dhinta | -"},
        {"dha; ta ta ta", 2, true, "dha | tatata"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content);
        std::unique_ptr<TaalPhrase> phrase =
            content(c.content, c.beats, c.emptyBol ? withEmpty : withoutEmpty);
        ASSERT_NE(phrase, nullptr);
        EXPECT_STREQ(phrase->getDisplayText(), c.display);
    }
}

TEST_F(PhraseLayoutTest, ALongDisplayTextStopsAtItsBound)
{
    // In full, 2000 beats of one "ta" with " | " between them would take 2000 x 2 + 1999 x 3 =
    // 9997 characters.
    std::unique_ptr<TaalPhrase> phrase =
        content(beatsOf(std::vector<int>(2000, 1)), 2000, withEmpty);
    ASSERT_NE(phrase, nullptr);
    const std::string display = phrase->getDisplayText();
    // The cut text is two characters shorter than kDisplayTextSize, and its front is the same as
    // that of the full text.
    EXPECT_EQ(display.size(), static_cast<std::size_t>(kDisplayTextSize - 1) - 1);
    EXPECT_EQ(display.substr(0, 14), "ta | ta | ta |");
}

} // namespace
