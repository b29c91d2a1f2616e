// rk~ as a patch sees it, through the host layer, playing the tests' own definitions.
#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <string>
#include <vector>

#include "RkDefinitions.h"
#include "host/host.h"
#include "host/runtime.h"
#include "rk_tilde.h"
#include "taal/RKI.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"

using testsupport::errorLines;
using testsupport::postLines;
using Strings = std::vector<std::string>;

namespace
{

const long kN = 64;
const int kStatus = 1;
const int kBeat = 4;
const int kTaal = 5;

// An atom as "s:text" or "l:number", so that a symbol "2" and a long 2 differ.
std::string atomText(const t_atom& a)
{
    if (a.a_type == A_SYM)
        return "s:" + std::string(a.a_w.w_sym->s_name);
    return "l:" + std::to_string(atom_getlong(&a));
}

class RkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        rktest::useTestDefinitions();
        ASSERT_TRUE(host::load_module("rk~", rk_setup));
        x = host::new_object("rk~");
        ASSERT_NE(x, nullptr);
        host::console_clear();
    }
    void TearDown() override
    {
        host::dsp_stop();
        if (x != nullptr)
            host::free_object(x);
    }

    bool send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        return host::send(x, selector, host::words_atoms(words));
    }
    void select(const std::string& uniqueName) { send("st " + rktest::letterPairs(uniqueName)); }

    void start(bool bothOutlets = true)
    {
        host::probe_outlet(x, 0);
        if (bothOutlets)
            host::probe_outlet(x, kStatus);
        host::dsp_start(44100.0, kN);
    }
    // Runs vectors, the scheduler after each.
    void play(long vectors)
    {
        for (long v = 0; v < vectors; ++v)
        {
            host::dsp_tick();
            host::run_scheduler();
        }
    }
    float status() const { return host::outlet_vector(x, kStatus)[0]; }

    // What an outlet sent: each message as its selector and its atoms.
    std::vector<Strings> sent(int outlet) const
    {
        std::vector<Strings> messages;
        for (const host::OutletMessage& m : host::outlet_log(x, outlet))
        {
            Strings message{m.selector->s_name};
            for (const t_atom& a : m.atoms)
                message.push_back(atomText(a));
            messages.push_back(message);
        }
        return messages;
    }

    t_object* x = nullptr;
};

std::string displayText(const char* taal, int phrase)
{
    return RKI::getTaalBook()->findTaal(taal)->getPhrase(phrase)->getDisplayText();
}

TEST_F(RkTest, LoadsWithItsBannerOutletsAndMessages)
{
    EXPECT_EQ(host::outlet_count(x), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(host::outlet_is_signal(x, k), k < 2) << "outlet " << k;
    EXPECT_EQ(host::inlet_count(x), 1);
    const char* messages[] = {"spg T-One-Basic-Slow",
                              "oofi 0 1",
                              "ffs 0 1",
                              "sf 1",
                              "sb 80",
                              "r",
                              "st AA",
                              "sph 0",
                              "nsfs 0 0",
                              "ncfs 0 0",
                              "ntfs 0 0",
                              "nsfg 0",
                              "ncfg 0",
                              "ntfg 0",
                              "nsfgt 0",
                              "ncfgt 0",
                              "ntfgt 0",
                              "q 1",
                              "b 1",
                              "state 0"};
    for (const char* m : messages)
        EXPECT_TRUE(send(m)) << m;
}

TEST(RkModule, PostsItsBannerWhenLoaded)
{
    host::set_console_echo({});
    ASSERT_TRUE(host::load_module("rk~", rk_setup));
    EXPECT_EQ(postLines(), Strings{"rk~ (built Apr 18 2009 21:33:27)"});
}

TEST_F(RkTest, DecodesTheLetterPairsOfASelection)
{
    const std::string kNotLetterPairs =
        "st takes the taal's name in letter pairs; hostrun --taals lists them";
    struct Case
    {
        std::string code;
        Strings errors;
    };
    const Case cases[] = {
        {"GBGC", {"Unknown taal ab"}},
        {"GBG", {"Unknown taal a"}}, // a last unpaired letter is ignored
        {"", {"Unknown taal "}},
        // Letters past P, and a name as it is written, would decode to bytes that
        // name nothing.
        {"GQ", {kNotLetterPairs}},
        {"Teentaal", {kNotLetterPairs}},
        {rktest::letterPairs("T-One-Basic"), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        host::console_clear();
        EXPECT_TRUE(send("st " + c.code));
        EXPECT_EQ(errorLines(), c.errors);
    }
    host::run_scheduler();
    ASSERT_EQ(sent(kTaal).size(), 1u);
    EXPECT_EQ(sent(kTaal)[0][1], "s:T-One-Basic");
}

TEST_F(RkTest, ReportsTheTaalOnSelectionAndAgainAtTheSwitch)
{
    start();
    select("T-One-Basic");
    send("b 0");
    play(1);
    const Strings medium{"taal",  "s:T-One-Basic", "s:Four beats",
                         "s:2+2", "s:Medium",      "s:" + displayText("T-One-Basic", 1),
                         "l:4",   "l:60",          "l:120"};
    EXPECT_EQ(sent(kTaal), (std::vector<Strings>{medium, medium}));
    EXPECT_EQ(sent(kBeat), (std::vector<Strings>{{"beat", "l:1", "s:ka"}}));
    EXPECT_EQ(status(), 1.0f);

    // A phrase without a laya, of a taal without divisions.
    host::outlet_log_clear();
    select("T-Free-Loose");
    send("sph 1");
    host::run_scheduler();
    const Strings held{"taal",        "s:T-Free-Loose",
                       "s:Two beats", "s:",
                       "s:",          "s:" + displayText("T-Free-Loose", 1),
                       "l:2",         "l:0",
                       "l:0"};
    ASSERT_EQ(sent(kTaal).size(), 2u);
    EXPECT_EQ(sent(kTaal)[1], held);
}

TEST_F(RkTest, LabelsBeatsByTempo)
{
    start();
    select("T-One-Basic"); // Medium at 80: ka, ki, ka, ka
    send("b 0");
    auto beats = [this]
    {
        Strings texts;
        for (const Strings& m : sent(kBeat))
            texts.push_back(m.at(1) + " " + m.at(2));
        return texts;
    };
    // Above 500 only beat 1 is reported, and beat 3 clears; a slot is 5281 samples.
    send("sb 501");
    play(4 * 5281 / kN + 2);
    EXPECT_EQ(beats(), (Strings{"l:1 s:ka", "l:-1 s: ", "l:1 s:ka"}));

    // From 300 to 500 every beat goes without its label; a slot is 6615 samples. At 300
    // and below every beat has its label, also those first reported without one.
    host::outlet_log_clear();
    send("sb 400");
    send("r");
    play(4 * 6615 / kN + 2);
    send("sb 300");
    send("r");
    play(2 * 8820 / kN + 2);
    EXPECT_EQ(beats(), (Strings{"l:1 s:", "l:2 s:", "l:3 s:", "l:4 s:", "l:1 s:", "l:1 s:ka",
                                "l:2 s:ki", "l:3 s:ka"}));
}

TEST_F(RkTest, ReportsWaitingForTheSchedulerKeepTheirOwnAtoms)
{
    start();
    select("T-One-Basic");
    select("T-Free-Loose");
    send("b 0");
    // About four beats at 300 bpm before the scheduler runs.
    send("sb 300");
    for (int v = 0; v < 4 * 8820 / kN; ++v)
        host::dsp_tick();
    host::run_scheduler();
    Strings taals;
    for (const Strings& m : sent(kTaal))
        taals.push_back(m.at(1));
    EXPECT_EQ(taals, (Strings{"s:T-One-Basic", "s:T-Free-Loose", "s:T-Free-Loose"}));
    Strings beats;
    for (const Strings& m : sent(kBeat))
        beats.push_back(m.at(1));
    EXPECT_EQ(beats, (Strings{"l:1", "l:2", "l:1", "l:2"}));
}

TEST_F(RkTest, MoreReportsThanRecordsDropTheLatestOnly)
{
    const char* names[] = {"T-One-Basic", "T-Free-Loose"};
    for (int i = 0; i < 70; ++i)
        select(names[i % 2]);
    host::run_scheduler();
    const std::vector<Strings> lists = sent(kTaal);
    ASSERT_EQ(lists.size(), 64u);
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(lists[i][1], std::string("s:") + names[i % 2]) << "list " << i;
}

struct NoObject;
void doNothing(NoObject*, t_symbol*, long, t_atom*) {}

TEST_F(RkTest, ReportsThatAFullSchedulerRefusesGiveTheirRecordsBack)
{
    // More refusals than the object has records: none of them may keep one.
    for (long i = 0; i < 4096; ++i)
        schedule_delay(static_cast<NoObject*>(nullptr), doNothing, 0, nullptr, 0, nullptr);
    for (int i = 0; i < 70; ++i)
        select("T-One-Basic");
    host::run_scheduler();
    EXPECT_TRUE(sent(kTaal).empty());
    EXPECT_EQ(errorLines(), Strings{"scheduler: 70 calls refused: 4096 were waiting already"});

    select("T-Free-Loose");
    host::run_scheduler();
    ASSERT_EQ(sent(kTaal).size(), 1u);
    EXPECT_EQ(sent(kTaal)[0][1], "s:T-Free-Loose");
}

TEST_F(RkTest, SoundsOnlyWithBothSignalOutletsConnectedAndTheBypassCleared)
{
    start(false);
    select("T-One-Basic");
    send("b 0");
    play(4);
    EXPECT_TRUE(sent(kBeat).empty()) << "only the mix connected: no perform routine";

    host::dsp_stop();
    start();
    send("b 1");
    play(4);
    EXPECT_EQ(status(), 3.0f);
    EXPECT_TRUE(sent(kBeat).empty());
    send("b 0");
    play(1);
    EXPECT_EQ(status(), 1.0f);
    EXPECT_EQ(sent(kBeat).size(), 1u);

    // Muted by the host: still the status, and the slot stands still.
    host::set_disabled(x, true);
    play(600);
    EXPECT_EQ(status(), 3.0f);
    EXPECT_EQ(sent(kBeat).size(), 1u);
    host::set_disabled(x, false);
    play(1);
    EXPECT_EQ(status(), 1.0f);
}

TEST_F(RkTest, RefusesVectorsBeyondSixteenBits)
{
    host::probe_outlet(x, 0);
    host::probe_outlet(x, kStatus);
    host::dsp_start(44100.0, 40000);
    EXPECT_EQ(errorLines(), Strings{"rk~: vector size 40000 is not 1 to 32767"});
}

TEST_F(RkTest, AReportWaitingWhenTheObjectGoesIsNeverSent)
{
    start();
    select("T-One-Basic");
    send("b 0");
    host::dsp_tick();
    EXPECT_GT(host::scheduled_count(), 0);
    host::free_object(x);
    x = nullptr;
    EXPECT_EQ(host::run_scheduler(), 0);
}

} // namespace
