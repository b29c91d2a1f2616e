// tolvexbox over a store of this test's own, written without the writer's checks: a
// stored patch that holds a tolvexbox of itself, or of another that holds it, is built
// once, and the box that would build it again builds nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/runtime.h"
#include "patchloader/_grlist.h"
#include "patchstore/ArgumentWriter.h"
#include "patchstore/StoreWriter.h"
#include "testsupport/Console.h"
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

} // namespace
