// tolvexbox over a store of this test's own, written without the writer's checks: a
// stored patch that holds a tolvexbox of itself, or of another that holds it, is built
// once, and the box that would build it again builds nothing, also when a live host
// builds it over many turns; and a long build stops when its box goes, or the
// module.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/runtime.h"
#include "patchloader/_grlist.h"
#include "patchstore/ArgumentWriter.h"
#include "patchstore/StoreWriter.h"
#include "testsupport/Console.h"
#include "testsupport/LiveHost.h"
#include "tolvexbox.h"

namespace
{

std::vector<unsigned char> testStore;
_grlist testDescriptor{nullptr, 0};

const char* const kKey = "nesting test key";

std::string tolvexboxOf(const std::string& name)
{
    const std::vector<std::string> args = objectArguments(name, kKey);
    return "tolvexbox " + args[0] + " " + args[1] + " " + args[2];
}

// Each entry: its name and the texts of its boxes, in order.
using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;

void useStore(const Entries& entries)
{
    StoreWriter writer(kKey);
    for (const auto& [name, boxes] : entries)
    {
        std::string text = "d {";
        for (const std::string& box : boxes)
            text += " b { s = \"" + box + "\" }";
        std::string reason;
        ASSERT_TRUE(writer.add(name, text + " }", reason)) << reason;
    }
    testStore = writer.store();
    ASSERT_FALSE(testStore.empty());
    testDescriptor = _grlist{testStore.data() + 1, static_cast<std::int32_t>(testStore.size() - 1)};
}

} // namespace

// The store the plug-in looks its patches up in.
_grlist* _grlistd()
{
    return &testDescriptor;
}

namespace
{

TEST(Nesting, AStoredPatchIsNeverBuiltInsideItself)
{
    host::set_console_echo({});
    ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
    const std::string self = tolvexboxOf("self"), a = tolvexboxOf("a"), b = tolvexboxOf("b"),
                      leaf = tolvexboxOf("leaf"), twice = tolvexboxOf("twice");
    struct Case
    {
        const char* what;
        Entries entries;
        std::string box;   // the first box, in the patcher
        std::string patch; // as host::patcher_text shows the patcher then
        std::vector<std::string> errors;
    };
    for (const Case& c : std::vector<Case>{
             {"itself",
              {{"self", {"print self", self}}},
              self,
              "patcher\n  box 0: print self\n  box 1: " + self + "\n  box 2: " + self + "\n",
              {"tolvexbox: stored patch self holds itself: not built again"}},
             {"through another",
              {{"a", {"print a", b}}, {"b", {"print b", a}}},
              a,
              "patcher\n  box 0: print a\n  box 1: print b\n  box 2: " + a + "\n  box 3: " + b +
                  "\n  box 4: " + a + "\n",
              {"tolvexbox: stored patch a holds itself: not built again"}},
             // The same entry built twice side by side, each inside another: no loop.
             {"no loop",
              {{"twice", {leaf, leaf}}, {"leaf", {"print leaf"}}},
              twice,
              "patcher\n  box 0: print leaf\n  box 1: " + leaf +
                  "\n  box 2: print leaf\n  box 3: " + leaf + "\n  box 4: " + twice + "\n",
              {}},
         })
    {
        SCOPED_TRACE(c.what);
        useStore(c.entries);
        t_object* patcher = host::new_object("patcher");
        ASSERT_NE(patcher, nullptr);
        host::console_clear();
        ASSERT_NE(host::new_object(c.box, patcher), nullptr);
        EXPECT_EQ(testsupport::errorLines(), c.errors);
        EXPECT_EQ(host::patcher_text(patcher), c.patch);
        host::free_object(patcher);
    }
}

// Enough boxes that a live host builds them over many turns.
std::vector<std::string> many(const std::string& text, std::size_t extra = 0)
{
    return std::vector<std::string>(2000 + extra, text);
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The scheduler's turns, until nothing more comes for half a second or a build that
// would not end has taken a thousand; how many.
int turns()
{
    int n = 0;
    for (; n < 1000 && testsupport::waitForScheduled(0.5); ++n)
        host::run_scheduler();
    return n;
}

TEST(Nesting, LiveTheChainHoldsAtEveryTurnOfTheBuild)
{
    host::set_console_echo({});
    ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
    const std::string a = tolvexboxOf("a"), b = tolvexboxOf("b");
    // b's box comes after many turns of a's build.
    std::vector<std::string> aBoxes = many("print a");
    aBoxes.push_back(b);
    useStore({{"a", aBoxes}, {"b", {"print b", a}}});
    const testsupport::PlayingLive live;
    t_object* patcher = host::new_object("patcher");
    ASSERT_NE(patcher, nullptr);
    host::console_clear();
    ASSERT_NE(host::new_object(a, patcher), nullptr);
    const int n = turns();
    EXPECT_GT(n, 2);
    EXPECT_LT(n, 1000);
    EXPECT_EQ(testsupport::errorLines(),
              std::vector<std::string>{"tolvexbox: stored patch a holds itself: not built again"});
    const std::string text = host::patcher_text(patcher);
    EXPECT_EQ(count(text, "print a"), 2000u);
    EXPECT_EQ(count(text, "print b"), 1u);
    EXPECT_EQ(count(text, ": " + a), 2u) << "its own and the one b holds";
    host::free_object(patcher);
}

// Freed after the build's first turn, the box or the patcher that holds it: nothing
// more is built, no call is left, nothing freed is read (under the sanitizers).
TEST(Nesting, LiveABuildStopsWhenItsBoxOrPatcherGoes)
{
    host::set_console_echo({});
    ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
    useStore({{"long", many("print long")}});
    const testsupport::PlayingLive live;
    for (const bool patcherGoes : {false, true})
    {
        SCOPED_TRACE(patcherGoes ? "the patcher goes" : "the box goes");
        t_object* patcher = host::new_object("patcher");
        ASSERT_NE(patcher, nullptr);
        t_object* x = host::new_object(tolvexboxOf("long"), patcher);
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(testsupport::waitForScheduled());
        // Its first turn may read the long list of boxes alone.
        std::size_t built = 0;
        for (int turn = 0; turn < 3 && built == 0; ++turn)
        {
            host::run_scheduler();
            built = count(host::patcher_text(patcher), "print long");
        }
        EXPECT_GT(built, 0u);
        EXPECT_LT(built, 2000u);
        host::free_object(patcherGoes ? patcher : x);
        EXPECT_EQ(host::scheduled_count(), 0);
        host::run_scheduler();
        if (!patcherGoes)
        {
            EXPECT_EQ(count(host::patcher_text(patcher), "print long"), built);
            host::free_object(patcher);
        }
    }
}

// The process ends, and the module is unloaded, in the middle of a build: what the
// build holds goes without a crash or, under the sanitizer, a leak.
TEST(Nesting, LiveAModuleUnloadedMidBuildEndsCleanly)
{
    host::set_console_echo({});
    ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
    useStore({{"long", many("print long")}});
    host::set_plays_live(true); // to the end
    t_object* patcher = host::new_object("patcher");
    ASSERT_NE(patcher, nullptr);
    ASSERT_NE(host::new_object(tolvexboxOf("long"), patcher), nullptr);
    ASSERT_TRUE(testsupport::waitForScheduled());
    for (int turn = 0; turn < 3; ++turn)
        host::run_scheduler();
    EXPECT_GT(count(host::patcher_text(patcher), "print long"), 0u);
    EXPECT_EQ(host::scheduled_count(), 1) << "its next turn";
}

} // namespace
