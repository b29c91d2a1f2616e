// sysprobe as a patch sees it, over a fixed source of system information and once
// over this machine's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "platform/FixedSystemInfo.h"

using platform::FixedSystemInfo;

namespace
{

class Probe
{
public:
    Probe()
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("sysprobe");
    }
    ~Probe() { host::free_object(x); }

    // What one message sends: "int N" for a number, a selector on its own.
    std::vector<std::string> answers(const std::string& text)
    {
        host::outlet_log_clear();
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        EXPECT_TRUE(host::send(x, selector, host::words_atoms(words))) << text;
        std::vector<std::string> sent;
        for (const host::OutletMessage& m : host::outlet_log(x, 0))
        {
            const std::string args = host::atoms_text(m.atoms);
            sent.push_back(m.selector->s_name + (args.empty() ? "" : " " + args));
        }
        return sent;
    }
    std::string answer(const std::string& text)
    {
        const std::vector<std::string> sent = answers(text);
        EXPECT_EQ(sent.size(), 1u) << text;
        return sent.empty() ? "" : sent.front();
    }
    long number(const std::string& text) { return std::stol(answer(text).substr(4)); }

    t_object* x;
};

struct SysprobeTest : ::testing::Test
{
    void SetUp() override { platform::set_system_info_source(&fixed); }
    void TearDown() override { platform::set_system_info_source(nullptr); }
    FixedSystemInfo fixed;
};

struct Step
{
    int object;
    const char* message;
    long answer;
    const char* what;
};

void run(const std::vector<Step>& steps, Probe* probes)
{
    for (const Step& s : steps)
        EXPECT_EQ(probes[s.object].number(s.message), s.answer) << s.message << ": " << s.what;
}

} // namespace

TEST_F(SysprobeTest, VmiStartsRefreshesAndAnswersFromTheLastRefresh)
{
    platform::vm_statistics_data_t stats{};
    stats.free_count = 3000000; // 48000000 KB: more than 4 GB in bytes
    stats.active_count = 1000;
    stats.inactive_count = 2000;
    stats.wire_count = 300000;
    stats.faults = 6;
    stats.zero_fill_count = 7;
    stats.reactivations = 8;
    stats.pageins = 9;
    stats.pageouts = 10;
    stats.hits = 11;
    stats.lookups = 12;
    stats.cow_faults = 99;
    fixed.page = 16384;
    fixed.statistics = stats;
    Probe probes[2];
    run({{0, "vmi -2", 4096, "the page size before the start"},
         {0, "vmi -3", -3, "not started"},
         {0, "vmi -1", 14, "the word count"},
         {0, "vmi 1", -3, "no refresh before the start"},
         {0, "vmi 2", 0, "no statistics yet"},
         {0, "vmi 99", -4, "no such selector"},
         {0, "vmi -4", -4, "no such selector"},
         {0, "vmi 0", 0, "started"},
         {1, "vmi -2", 16384, "the page size, seen by every object"},
         {0, "vmi 2", 0, "started, not refreshed"},
         {1, "vmi 1", 0, "refreshed"},
         {0, "vmi 2", 48000000, "free KB, seen by every object"},
         {0, "vmi 3", 16000, "active KB"},
         {0, "vmi 4", 32000, "inactive KB"},
         {0, "vmi 5", 4800000, "wired KB"},
         {0, "vmi 6", 6, "faults"},
         {0, "vmi 7", 7, "zero-fill"},
         {0, "vmi 8", 8, "reactivations"},
         {0, "vmi 9", 9, "page-ins"},
         {0, "vmi 10", 10, "page-outs"},
         {0, "vmi 11", 11, "hits"},
         {0, "vmi 12", 12, "lookups"},
         {0, "vmi 13", 4848000, "wired + active + inactive KB"},
         {0, "vmi -1", 14, "the word count"}},
        probes);

    fixed.statistics.reset();
    run({{0, "vmi 1", -2, "failed refresh"},
         {0, "vmi -3", -2, "its status"},
         {0, "vmi 2", 48000000, "the statistics before it"}},
        probes);

    stats.free_count = 64;
    fixed.statistics = stats;
    run({{0, "vmi 1", 0, "refreshed again"}, {0, "vmi 2", 1024, "new statistics"}}, probes);
}

TEST_F(SysprobeTest, VmiWithoutAPageSizeCountsIn4096BytePages)
{
    fixed.page.reset();
    platform::vm_statistics_data_t stats{};
    stats.free_count = 10;
    fixed.statistics = stats;
    Probe probe;
    run({{0, "vmi 0", -1, "no page size"},
         {0, "vmi -2", 4096, "the default"},
         {0, "vmi -3", -1, "its status"},
         {0, "vmi 1", 0, "refreshes still work"},
         {0, "vmi 2", 40, "free KB in 4096-byte pages"}},
        &probe);
}

TEST_F(SysprobeTest, SysintAnswersFourByteValuesAndMinusOneForAnythingElse)
{
    using Answers = std::vector<FixedSystemInfo::Answer>;
    const std::string four = FixedSystemInfo::bytesOf(std::int32_t{5});
    fixed.setInt(6, 3, 12);
    fixed.setInt(6, 25, -7);
    fixed.setText(1, 1, "Linux");
    fixed.setBytes(6, 24, FixedSystemInfo::bytesOf(std::uint64_t{5}));
    fixed.set(6, 2, Answers{four, std::nullopt});
    fixed.set(6, 4, Answers{four, FixedSystemInfo::bytesOf(std::uint64_t{5})});
    fixed.set(6, 5, Answers{four, std::string("ab")});
    struct Case
    {
        const char* message;
        long answer;
        const char* what;
    } cases[] = {
        {"sysint 6 3", 12, "a 4-byte value"},
        {"sysint 6 25", -7, "a negative one"},
        {"sysint 1 1", -1, "a text"},
        {"sysint 6 24", -1, "an 8-byte value"},
        {"sysint 6 99", -1, "no such name"},
        {"sysint 6 2", -1, "gone between the size query and the read"},
        {"sysint 6 4", -1, "grown between the two"},
        {"sysint 6 5", -1, "shrunk between the two"},
        {"sysint 4294967302 3", -1, "a number beyond int is no name"},
    };
    Probe probe;
    for (const Case& c : cases)
        EXPECT_EQ(probe.number(c.message), c.answer) << c.message << ": " << c.what;
}

TEST_F(SysprobeTest, SystrSendsTheTextAsASelectorOrNothing)
{
    using Answers = std::vector<FixedSystemInfo::Answer>;
    fixed.setText(1, 1, "Linux");
    fixed.setBytes(1, 2, "abc");                    // no NUL
    fixed.setBytes(6, 3, std::string("AB\0\0", 4)); // not a text
    fixed.set(1, 4, Answers{std::string("x\0", 2), std::nullopt});
    fixed.set(1, 10, Answers{std::string("ab\0", 3), std::string("abcdef\0", 7)});
    fixed.set(1, 22, Answers{std::string("abcdef\0", 7), std::string("ab\0", 3)});
    struct Case
    {
        const char* message;
        std::vector<std::string> sent;
        const char* what;
    } cases[] = {
        {"systr 1 1", {"Linux"}, "a text"},
        {"systr 1 2", {"abc"}, "a value without a NUL ends where it ends"},
        {"systr 6 3", {"AB"}, "a value that is no text, up to its first NUL"},
        {"systr 1 99", {}, "no such name"},
        {"systr 1 4", {}, "gone between the size query and the read"},
        {"systr 1 10", {}, "grown between the two"},
        {"systr 1 22", {"ab"}, "shrunk between the two"},
    };
    Probe probe;
    for (const Case& c : cases)
        EXPECT_EQ(probe.answers(c.message), c.sent) << c.message << ": " << c.what;
}

TEST(SysprobeOnThisMachine, AnswersWhatTheCLibraryKnows)
{
    Probe probe;
    EXPECT_TRUE(host::console_lines().empty()) << "no banner";
    EXPECT_EQ(probe.number("sysint 6 3"), ::sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_EQ(probe.answers("systr 1 1"), std::vector<std::string>{"Linux"});
    EXPECT_EQ(probe.number("vmi 0"), 0);
    EXPECT_EQ(probe.number("vmi -2"), ::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(probe.number("vmi 1"), 0);
    EXPECT_GT(probe.number("vmi 2"), 0);
    EXPECT_GE(probe.number("vmi 13"), probe.number("vmi 5"));
}
