#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <string>
#include <vector>

#include "ModelText.h"
#include "TaalBookFixture.h"
#include "taal/RKxBN.h"
#include "taal/RKxG.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/TaalPrograms.h"

using taaltest::TaalBookTest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

using ProgramsTest = TaalBookTest;

// Program data from texts, each followed by its NUL unless the last is open.
std::vector<char> data(const Strings& texts, bool lastOpen = false)
{
    std::vector<char> bytes;
    for (const std::string& t : texts)
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back('\0');
    }
    if (lastOpen && !bytes.empty())
        bytes.pop_back();
    return bytes;
}

TEST_F(ProgramsTest, OnePerPhraseOfEveryTaalInBookOrder)
{
    RKxG generator(0, false, 1001, book);
    ASSERT_NE(generator.current, nullptr);
    EXPECT_STREQ(generator.current->name, "S-A@B-C-only");
    EXPECT_EQ(generator.currentIndex, 0);
    Strings names;
    std::vector<int> indexes;
    for (const VstProgramNode* n = generator.programs->first(); n != nullptr; n = n->next)
    {
        names.push_back(n->item->name);
        indexes.push_back(n->index);
    }
    EXPECT_EQ(names, (Strings{"S-One-C-slow", "S-One-C-fast%", "S-Two-C-lost"}));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));

    const VstProgram* fast = findProgram(generator.programs, "S-One-C-fast%");
    ASSERT_NE(fast, nullptr);
    const std::vector<char> expected =
        data({"FLOAT_COUNT=0", "STRING_COUNT=2", "SPR_RK_TAAL=S-One-C", "SPR_RK_PHRASE=fast%"});
    EXPECT_EQ(std::vector<char>(fast->data, fast->data + fast->dataSize), expected);

    RKxBN empty("TAALS");
    RKxG none(0, false, 1001, &empty);
    EXPECT_EQ(none.current, nullptr);
    EXPECT_EQ(none.currentIndex, -1);
    EXPECT_EQ(none.programs, nullptr);
}

TEST_F(ProgramsTest, RecallSelectsTheProgramsOwnTaalAndPhrase)
{
    RKxG generator(0, false, 1001, book);
    RKxTL* taal = nullptr;
    TaalPhrase* phrase = nullptr;
    ASSERT_TRUE(generator.recallProgram("S-One-C-fast%", &taal, &phrase));
    EXPECT_STREQ(taal->name, "S-One-C");
    EXPECT_STREQ(phrase->name, "fast%");
    ASSERT_TRUE(generator.recallProgram("S-A@B-C-only", &taal, &phrase));
    EXPECT_STREQ(taal->name, "S-A@B-C");
    EXPECT_EQ(errorLines(), Strings{});
    // Nothing reaches the audio thread's side but through the facade.
    EXPECT_FALSE(generator.hasPendingSelection());
    EXPECT_EQ(generator.currentIndex, 0);

    taal = nullptr;
    EXPECT_FALSE(generator.recallProgram("S-One-C-none", &taal, &phrase));
    EXPECT_EQ(taal, nullptr);
    EXPECT_EQ(errorLines(), Strings{"Program not found S-One-C-none"});
}

TEST_F(ProgramsTest, ProgramDataIsAppliedWithoutReadingPastIt)
{
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        float tempo, level;
        Strings errors;
    };
    const Strings xx = {"No parameter with UID=XX", "Parameter XX not recognized by VST\n"};
    for (const Case& c : {
             Case{"tempo", data({"FLOAT_COUNT=1", "PR_RK_G_BPM=96", "STRING_COUNT=0"}), 96, 1, {}},
             Case{"unknown key skipped",
                  data({"FLOAT_COUNT=2", "XX=1", "PR_RK_G_FADER=0.5", "STRING_COUNT=0"}), 80, 0.5f,
                  xx},
             Case{"open last text", data({"FLOAT_COUNT=1", "PR_RK_G_BPM=96"}, true), 96, 1, {}},
             Case{"count past the data", data({"FLOAT_COUNT=1000", "PR_RK_G_BPM=96"}), 96, 1, {}},
             Case{"first text not a float count",
                  data({"PR_RK_G_BPM=96", "STRING_COUNT=1", "XX=a"}), 80, 1, xx},
             Case{"string count with an unknown key",
                  data({"FLOAT_COUNT=0", "STRING_COUNT=1", "XX"}), 80, 1, xx},
             Case{"nothing", {}, 80, 1, {}},
         })
    {
        SCOPED_TRACE(c.what);
        taaltest::quietConsole();
        RKxG generator(0, false, 1001, book);
        generator.setTempo(80);
        // An allocation of exactly the data's size, so that a read past it shows.
        std::vector<char> exact(c.bytes);
        applyProgramData(&generator, exact.data(), static_cast<int32_t>(exact.size()));
        EXPECT_EQ(generator.player.tempo, c.tempo);
        EXPECT_EQ(generator.generalLevel, c.level);
        EXPECT_EQ(errorLines(), c.errors);
    }
}

TEST(ProgramList, NodesAreNumberedByPositionFromTheFirstIndex)
{
    VstProgramList list;
    VstProgram* a = new VstProgram("a", nullptr, 0);
    VstProgram* b = new VstProgram("b", nullptr, 0);
    appendProgram(&list, a, 1);
    appendProgram(&list, b, 1);
    EXPECT_EQ(list.first()->index, 1);
    EXPECT_EQ(list.first()->next->index, 2);
    EXPECT_EQ(findProgram(&list, "b"), b);
    EXPECT_EQ(findProgram(&list, "z"), nullptr);
    list.deleteAll();
}

} // namespace
