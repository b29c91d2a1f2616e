/*
 * Loads whole definition texts into a book and checks what they become, from tempos and taps up to
 * laid-out phrases. One worked example serves all the tests; the later ones cut, replace or add a
 * piece of it to show what survives a missing block, a second default taal, a syntax error or a
 * key of the wrong kind. The fixture has a fresh book for each test and returns what loading wrote
 * to standard error, while console messages are compared through errorLines.
 */
#include <gtest/gtest.h>
#include <testsupport/Console.h>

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

using namespace taaltest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

// Every key of the format once, with a default taal and a laya-specific bol.
const char* const kExample = R"(definitions {
  /* tempo ranges: slow from 30, fast from 160 */
  instruments { }
  tempos {
    tempo { id = "slow" name = "Slow" min = 30 }
    tempo { id = "fast" name = "Fast" min = 160 }
  }
  taps {
    tap { n = "ta" sf = "::demo_ta" i = "right" p = 0 }
    tap { n = "ge" sf = "::demo_ge" i = "left" p = 0.5 }
    tap { n = "ge_soft" sf = "::demo_ge_soft" i = "left" }
  }
  bols {
    bol { s = 1 n = "ta" t = "ta" }
    bol { s = 2 n = "dha" t = "ta;ge/-3" }
    bol { s = 1 n = "" t = "" }
    laya_specific_bols {
      laya_id = "fast"
      bol { s = 2 n = "dha" t = "ta/-6;ge_soft" }
    }
  }
  taals {
    taal {
      test_only = 0
      is_default = 1
      name = "Demo"
      beats = 4
      description = "A four-beat example"
      style = "Example"
      category = "Basic"
      divisions = "4"
      structure = "X 2 0 3"
      phrase {
        name = "main"
        content = "sam: dha ta; ta ta; dha - ta; ta"
        laya_id = "slow"
        main_of_taal = 1
      }
      phrase {
        name = "quick"
        content = "dha dha; ta ta; dha ta; ta"
        laya_id = "fast"
        divisions = "2"
        structure = "X 2 0 3"
      }
    }
  }
}
)";

// Erases from the first occurrence of from up to, but not including, the next occurrence of to.
// When from is missing, erase throws std::out_of_range, so an edit that no longer fits the example
// fails the test; when to is missing, everything up to the end goes.
std::string without(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t begin = text.find(from);
    const std::size_t end = text.find(to, begin);
    return text.erase(begin, end - begin);
}

// Replaces the first occurrence and no other; if what is missing, replace throws instead of
// returning the text unchanged.
std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    return text.replace(text.find(what), what.size(), with);
}

class BookTest : public ::testing::Test
{
protected:
    void SetUp() override { quietConsole(); }

    // Loads text into the book, returning what reached standard error.
    std::string load(const std::string& text)
    {
        // One capture has to be ended by GetCapturedStderr before the next can start, so the two
        // calls stay paired here.
        testing::internal::CaptureStderr();
        book.load(text.c_str());
        return testing::internal::GetCapturedStderr();
    }

    RKxBN book{"TAALS"};
};

TEST_F(BookTest, WorkedExampleLoadsWhole)
{
    EXPECT_EQ(load(kExample), "");
    EXPECT_EQ(errorLines(), Strings{});

    ASSERT_NE(book.tempos, nullptr);
    std::vector<std::string> layas;
    forEachItem<RKxLyD>(book.tempos,
                        [&](RKxLyD* l)
                        {
                            layas.push_back(std::string(l->id) + ":" + l->name + ":" +
                                            std::to_string(l->minTempo) + "-" +
                                            std::to_string(l->maxTempo));
                        });
    // The upper end of slow is the minimum of fast; fast is the last laya and so begins and ends
    // at 160.
    EXPECT_EQ(layas, (Strings{"slow:Slow:30-160", "fast:Fast:160-160"}));
    EXPECT_EQ(book.tempos->minimum, 30);
    EXPECT_EQ(book.tempos->maximum, 160);

    // Reverse text order.
    EXPECT_EQ(names(book.taps), (Strings{"ge_soft", "ge", "ta"}));
    const Tap* ge = findByName<Tap>(book.taps, "ge");
    EXPECT_STREQ(ge->soundFile, "::demo_ge");
    EXPECT_STREQ(ge->instrument, "left");
    EXPECT_EQ(ge->p, 0.5f);
    // The entry of ge_soft has no p key, which reads as 0.
    EXPECT_EQ(findByName<Tap>(book.taps, "ge_soft")->p, 0.0f);

    ASSERT_NE(book.bols, nullptr);
    Strings bols;
    forEachItem<RKxBoL>(book.bols->defaultBols, [&](RKxBoL* b) { bols.push_back(bolText(b)); });
    // Gains follow 2^(step/6): "/-3" gives 2^-0.5 = 0.707107, and the "/-6" of the fast dha gives
    // 0.5. The bol with an empty t keeps its one slot, without a tap.
    EXPECT_EQ(bols, (Strings{"[-/1]", "dha[ta/1;ge/0.707107]", "ta[ta/1]"}));
    ASSERT_EQ(names(book.bols->layaBols), Strings{"fast"});
    const RKxBoLoL* fast = itemAt<RKxBoLoL>(book.bols->layaBols, 0);
    EXPECT_EQ(bolText(itemAt<RKxBoL>(fast->bols, 0)), "dha[ta/0.5;ge_soft/1]");
    const RKxBoL* dha = findByName<RKxBoL>(book.bols->defaultBols, "dha");
    EXPECT_STREQ(dha->instrument.names[0], "right");
    EXPECT_STREQ(dha->instrument.names[1], "left");
    ASSERT_NE(book.instruments, nullptr);
    EXPECT_EQ(itemCount(book.instruments), 0);

    // The unique name joins style, name and category with dashes, so the lookup by "Demo" alone
    // further down finds nothing.
    ASSERT_EQ(names(book.taals), Strings{"Example-Demo-Basic"});
    RKxTL* taal = book.findTaal("Example-Demo-Basic");
    ASSERT_NE(taal, nullptr);
    EXPECT_EQ(book.defaultTaal, taal);
    EXPECT_EQ(book.findTaal("Demo"), nullptr);
    EXPECT_EQ(taal->beats, 4);
    EXPECT_STREQ(taal->taalName, "Demo");
    EXPECT_STREQ(taal->style, "Example");
    EXPECT_STREQ(taal->category, "Basic");
    EXPECT_STREQ(taal->description, "A four-beat example");
    EXPECT_STREQ(taal->divisionsText, "4");
    EXPECT_STREQ(taal->structureText, "X 2 0 3");
    ASSERT_EQ(taal->getPhraseCount(), 2);
    EXPECT_STREQ(taal->getPhraseName(0), "main");
    EXPECT_STREQ(taal->getPhraseName(1), "quick");
    EXPECT_EQ(taal->getPhraseName(2), nullptr);
    EXPECT_EQ(taal->defaultPhrase, 0);

    TaalPhrase* main = taal->getPhrase(0);
    EXPECT_EQ(main->index, 0);
    EXPECT_EQ(main->isMain, 1);
    EXPECT_STREQ(main->laya->id, "slow");
    // The beats hold 2, 2, 3 and 1 bols. With 6 divisions each bol starts on a whole slot, and 4
    // beats of 6 make 24 slots.
    EXPECT_EQ(main->divisions, 6);
    EXPECT_EQ(main->slotCount, 24);
    // Two bols in a beat stand 3 slots apart and three stand 2 apart. The third beat begins at
    // slot 12, so its dash falls on 14 and its ta on 16.
    EXPECT_EQ(slotTexts(*main),
              (Strings{"dha", "", "", "ta", "",   "", "ta", "", "", "ta", "", "",
                       "dha", "", "", "",   "ta", "", "ta", "", "", "",   "", ""}));
    const Strings labels = labelTexts(*main);
    // The label "sam" takes the place of "1", while the other slots of that beat still count from
    // 1.2 to 1.6.
    EXPECT_EQ(Strings(labels.begin(), labels.begin() + 8),
              (Strings{"sam", "1.2", "1.3", "1.4", "1.5", "1.6", "2", "2.2"}));
    EXPECT_EQ(labels.back(), "4.6");
    EXPECT_STREQ(main->getDisplayText(), "dha - - ta - - | ta - - ta - - | dha - - - ta - | ta");
    // The taal's own "4" is not passed down to a phrase that has no divisions key.
    EXPECT_STREQ(main->divisionsText, "");

    TaalPhrase* quick = taal->getPhrase(1);
    EXPECT_EQ(quick->index, 1);
    EXPECT_EQ(quick->isMain, 0);
    EXPECT_STREQ(quick->laya->id, "fast");
    EXPECT_EQ(quick->divisions, 2);
    EXPECT_EQ(quick->slotCount, 8);
    // The fast block has a dha of its own but no ta, so ta comes from the default bols.
    EXPECT_EQ(quick->bols[0], itemAt<RKxBoL>(fast->bols, 0));
    EXPECT_EQ(quick->bols[2], findByName<RKxBoL>(book.bols->defaultBols, "ta"));
    EXPECT_STREQ(quick->divisionsText, "2");
    EXPECT_STREQ(quick->getDisplayText(), "dhadha | tata | dhata | ta");
}

TEST_F(BookTest, WithoutTaalsKeepsTheVocabulary)
{
    // Inner braces are indented, so the first line after "taals {" that begins with a closing
    // brace is the outermost one. The cut therefore takes the whole taals block and leaves the
    // braces balanced.
    EXPECT_EQ(load(without(kExample, "  taals {", "\n}")), "");
    EXPECT_EQ(book.taals, nullptr);
    EXPECT_EQ(book.defaultTaal, nullptr);
    EXPECT_EQ(book.findTaal("Example-Demo-Basic"), nullptr);
    EXPECT_EQ(itemCount(book.taps), 3);
    EXPECT_EQ(itemCount(book.bols->defaultBols), 3);
    EXPECT_EQ(itemCount(book.tempos), 2);
}

TEST_F(BookTest, TheDefaultIsTheFirstMarkedTaalByUniqueName)
{
    // Written after the example's taal, so read before it: the order of the text
    // does not decide.
    load(replaced(kExample, "\n  }\n}\n",
                  "\n    taal { is_default = 1 name = \"Demo\" beats = 4 description = \"\" "
                  "style = \"Zed\" category = \"Basic\" }\n  }\n}\n"));
    ASSERT_EQ(names(book.taals), (Strings{"Example-Demo-Basic", "Zed-Demo-Basic"}));
    EXPECT_STREQ(book.defaultTaal->name, "Example-Demo-Basic");
    EXPECT_EQ(errorLines(), Strings{"No phrases in taal Zed-Demo-Basic"});
}

TEST_F(BookTest, SyntaxErrorLeavesTheBookEmpty)
{
    // The error comes last, after every block: still nothing is read.
    const std::string text = replaced(kExample, "\n}\n", "\n} }\n");
    // The text ends with a line end, so the count of line ends is the number of the last line. The
    // extra brace stands there at column 2, counted from 0.
    const std::string line = "TAALS:" + std::to_string(std::count(text.begin(), text.end(), '\n')) +
                             ".2: syntax error, unexpected }, expecting end of file\n";
    EXPECT_EQ(load(text), line);
    EXPECT_EQ(book.taals, nullptr);
    EXPECT_EQ(book.taps, nullptr);
    EXPECT_EQ(book.bols, nullptr);
    EXPECT_EQ(book.tempos, nullptr);
    EXPECT_EQ(book.instruments, nullptr);
    EXPECT_EQ(book.defaultTaal, nullptr);
    EXPECT_EQ(book.findTaal("Example-Demo-Basic"), nullptr);
}

TEST_F(BookTest, TapsAsAFieldLeaveEveryBolSilent)
{
    // The number stands before the block of the same name and hides it, so the bols are read
    // without a tap list.
    load(replaced(kExample, "  taps {", "  taps = 1\n  taps {"));
    EXPECT_EQ(book.taps, nullptr);
    forEachItem<RKxBoL>(book.bols->defaultBols,
                        [](RKxBoL* bol)
                        {
                            for (int k = 0; k < bol->tapCount; ++k)
                                EXPECT_EQ(bol->taps[k], nullptr) << bol->name;
                        });
    // Phrases look up bols, not taps, so both phrases are still laid out.
    EXPECT_EQ(book.findTaal("Example-Demo-Basic")->getPhraseCount(), 2);
}

} // namespace
