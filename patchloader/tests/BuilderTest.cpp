// Stored patch descriptions built into a patcher of the host layer, and tolvexbox
// made with right and wrong arguments.
#include "patchloader/PatchBuild.h"
#include "patchloader/PatchBuilder.h"

#include <gtest/gtest.h>
#include <testsupport/LiveHost.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "patchstore/ArgumentWriter.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdv.h"
#include "structtext/_strd.h"
#include "tolvexbox.h"

namespace
{

struct Console
{
    std::vector<std::string> lines; // "error: TEXT" or "post: TEXT"
    std::vector<t_object*> objects; // of each line
    std::string out;                // standard output
    std::string err;                // standard error
};

class Builder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
        patcher = host::new_object("patcher");
        ASSERT_NE(patcher, nullptr);
        host::console_clear();
    }

    // Builds a description into the patcher as the plug-in does once it has parsed it:
    // at once, or a piece at a time, as a live host does over several turns.
    Console build(const std::string& description, bool inPieces = false)
    {
        structFileReader::StructFileReaderDriver driver;
        EXPECT_TRUE(driver.parse_string(description, "anything"));
        const Console console = watch(
            [&]
            {
                if (!inPieces)
                    return buildPatch(patcher, driver.result);
                PatchBuild build(patcher, driver.result);
                while (!build.run(PatchBuild::Budget::zero()))
                {
                }
            });
        delete driver.result;
        return console;
    }

    template <class F> static Console watch(F run)
    {
        host::console_clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        run();
        Console c;
        c.out = testing::internal::GetCapturedStdout();
        c.err = testing::internal::GetCapturedStderr();
        for (const host::ConsoleLine& line : host::console_lines())
        {
            c.lines.push_back((line.kind == host::ConsoleLine::Error ? "error: " : "post: ") +
                              line.text);
            c.objects.push_back(line.object);
        }
        return c;
    }

    void freshPatcher()
    {
        host::free_object(patcher);
        patcher = host::new_object("patcher");
        ASSERT_NE(patcher, nullptr);
    }

    // What the patcher holds, without its "patcher" line.
    std::string boxes() const { return host::patcher_text(patcher).substr(8); }

    t_object* patcher = nullptr;
};

struct Case
{
    const char* what;
    const char* description;
    const char* patch; // as host::patcher_text shows it, without the "patcher" line
    std::vector<std::string> console;
    const char* printed; // by print boxes
};

const std::vector<Case> kCases = {
    {"a connection and its fifth value",
     "d { b { s = \"message 1\" } b { s = \"print\" }"
     "    l { s = 0 six = 0 d = 1 dix = 0 h = 0 } l { s = 0 six = 0 d = 1 dix = 0 h = 1 } }",
     "  box 0: message 1\n"
     "  box 1: print\n"
     "  connect 0 0 1 0\n"
     "  connect 0 0 1 0 -1\n",
     {},
     ""},
    {"connections that cannot be made are skipped, the others made",
     "d { b { s = \"message 1\" } b { s = \"print\" }"
     "    l { s = 0 six = 0 d = 5 dix = 0 h = 0 }"   // no box 5
     "    l { s = -1 six = 0 d = 1 dix = 0 h = 0 }"  // no box -1
     "    l { s = 0 six = 0 d = 1 h = 0 }"           // no inlet
     "    l { s = 0 six = 0.5 d = 1 dix = 0 h = 0 }" // a real
     "    l = 3"                                     // not a block
     "    l { s = 0 six = 0 d = 1 dix = 0 h = 0 } }",
     "  box 0: message 1\n"
     "  box 1: print\n"
     "  connect 0 0 1 0\n",
     {},
     ""},
    {"boxes that are not made keep their numbers",
     "d { b { } b = 7 b { s = } b { s = \"\" } b { s = 5 } b { s = \"message 2\" } b { s = "
     "\"print\" }"
     "    l { s = 5 six = 0 d = 6 dix = 0 h = 0 } l { s = 0 six = 0 d = 6 dix = 0 h = 0 } }",
     "  box 0: message 2\n"
     "  box 1: print\n"
     "  connect 0 0 1 0\n",
     {"error: patcher: empty box"},
     ""},
    {"saved values: the first box of the level by varname, after every connection",
     "d { b { s = \"flonum\" r { out { v = 0.5 } } }"
     "    b { s = \"flonum\" a { varname = \"out\" } }"
     "    b { s = \"flonum\" a { varname = \"out\" } }"
     "    b { s = \"print out\" }"
     "    b { s = \"message\" a { varname = \"words\" } r { words { v = \"two words\" } } }"
     "    b { s = \"number\" a { varname = \"n\" } r { n { v = 3 } nobody { v = 1 } x = 1 n { } } }"
     "    l { s = 1 six = 0 d = 3 dix = 0 h = 0 } }",
     "  box 0: flonum\n"
     "  box 1: flonum\n"
     "    @varname out\n"
     "    value 0.5\n"
     "  box 2: flonum\n"
     "    @varname out\n"
     "  box 3: print out\n"
     "  box 4: message\n"
     "    @varname words\n"
     "    value two words\n"
     "  box 5: number\n"
     "    @varname n\n"
     "    value 3\n"
     "  connect 1 0 3 0\n",
     {"error: Unknown res att x, not struct", "error: No v for res att n"},
     "out: float 0.5\n"},
    {"attributes of the level and of a box",
     "d { a { size { x = 1 y = 2 } none { } title = \"t\" ratio = 0.1 count = -3 blank ="
     "        mixed { i = 1 r = 2.5 s = \"q\" n { } } }"
     "    a { ignored = 1 }"
     "    b { s = \"print\" a = 1 a { hidden = 1 } }"
     "    b { s = \"print\" a { rect { x = 0 y = 5.5 } name = \"p\" } } }",
     "  @blank\n"
     "  @count -3\n"
     "  @mixed 1 2.5 q 0\n"
     "  @ratio 0.100000001\n"
     "  @size 1 2\n"
     "  @title t\n"
     "  box 0: print\n"
     "  box 1: print\n"
     "    @name p\n"
     "    @rect 0 5.5\n",
     {"error: val array val nok for mixed"},
     ""},
    {"a box text is handed over as it is",
     "d { b { s = \"message 50% %s off\" } }",
     "  box 0: message 50% %s off\n",
     {},
     ""},
    {"subpatchers are built before the connections of their level",
     "d { b { s = \"message 7\" }"
     "    b { s = \"p inner\" a { varname = \"in\" } p { a { title = \"inner\" }"
     "        b { s = \"inlet\" } b { s = \"outlet\" } l { s = 0 six = 0 d = 1 dix = 0 h = 0 } } }"
     "    b { s = \"print\" p { b { s = \"print\" } } }"
     "    l { s = 0 six = 0 d = 1 dix = 0 h = 0 } l { s = 1 six = 0 d = 2 dix = 0 h = 0 } }",
     "  box 0: message 7\n"
     "  box 1: p inner\n"
     "    @varname in\n"
     "    patcher\n"
     "      @title inner\n"
     "      box 0: inlet\n"
     "      box 1: outlet\n"
     "      connect 0 0 1 0\n"
     "  box 2: print\n"
     "  connect 0 0 1 0\n"
     "  connect 1 0 2 0\n",
     {},
     ""},
};

TEST_F(Builder, DescriptionsBuildTheirLevelInOrderAtOnceOrPieceByPiece)
{
    for (const Case& c : kCases)
        for (const bool inPieces : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (inPieces ? ", piece by piece" : ""));
            freshPatcher();
            const Console console = build(c.description, inPieces);
            EXPECT_EQ(boxes(), c.patch);
            EXPECT_EQ(console.lines, c.console);
            EXPECT_EQ(console.out, c.printed);
        }
}

TEST_F(Builder, DecipheredTextsThatDoNotReadBuildWhatTheyCanOrNothing)
{
    t_object* owner = jbox_get_object(newobject_sprintf(patcher, "%s", "message"));
    auto plaintext = [](const std::string& text)
    {
        return new _strd(reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size()));
    };

    Console c = watch([&] { dMp(owner, plaintext("d { b { s = \"print\" } b }")); });
    EXPECT_EQ(c.err, "anything:1.24: syntax error, unexpected }, expecting { or =\n");
    EXPECT_EQ(boxes(), "  box 0: message\n");

    // A lexical error names its place, never the deciphered text.
    c = watch([&] { dMp(owner, plaintext("d { b { s = \"print\" } x = 12secret }")); });
    EXPECT_EQ(c.lines, std::vector<std::string>{"error: Illegal symbol at anything:1.26-33"});
    EXPECT_EQ(boxes(), "  box 0: message\n  box 1: print\n");

    // The root patcher is in no patcher.
    const std::string root = host::patcher_text(host::root_patcher());
    c = watch([&] { dMp(host::root_patcher(), plaintext("d { b { s = \"print\" } }")); });
    EXPECT_EQ(host::patcher_text(host::root_patcher()), root);
    EXPECT_TRUE(c.lines.empty());
}

TEST_F(Builder, WrongArgumentsBuildNothing)
{
    const std::vector<std::string> right = objectArguments("shruti", TOLVEXBOX_DEMO_KEY);
    const std::vector<std::string> wrongKey = objectArguments("shruti", "not the key");
    const std::vector<std::string> absent = objectArguments("sarangi", TOLVEXBOX_DEMO_KEY);
    ASSERT_EQ(right.size(), 3u);
    auto symbols = [](const std::vector<std::string>& words)
    {
        std::vector<t_atom> atoms;
        for (const std::string& w : words)
            atoms.push_back(host::sym_atom(w.c_str()));
        return atoms;
    };
    std::vector<t_atom> withNumber = symbols(right);
    withNumber[0] = host::long_atom(1);
    std::vector<t_atom> four = symbols(right);
    four.push_back(host::sym_atom("more"));

    struct Made
    {
        const char* what;
        std::vector<t_atom> args;
        std::vector<std::string> console;
    };
    for (const Made& m : std::vector<Made>{
             {"two arguments", {symbols(right)[1], symbols(right)[2]}, {}},
             {"a number among three", withNumber, {}},
             {"four arguments", four, {}},
             {"a name the store lacks", symbols(absent), {"post: not found\n"}},
             {"a wrong key", symbols(wrongKey), {"error: Error decompress data\n"}},
         })
    {
        SCOPED_TRACE(m.what);
        t_object* x = nullptr;
        const Console c = watch([&] { x = host::new_object("tolvexbox", m.args, patcher); });
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(c.lines, m.console);
        EXPECT_EQ(c.err, "");
        // Read on the loader, and posted for the object.
        if (!c.lines.empty())
        {
            EXPECT_EQ(c.objects[0], x);
        }
        host::free_object(x);
        EXPECT_EQ(host::patcher_text(patcher), "patcher\n");
    }
}

} // namespace

// A live host: the box returns before its stored patch is read, which is built from the
// scheduler's turn after the loader has read it on, all of it, once; a box freed
// meanwhile builds nothing.
TEST_F(Builder, LiveTheStoredPatchIsReadOffTheMessageAndBuiltFromTheSchedulersTurnOn)
{
    std::vector<t_atom> args;
    for (const std::string& w : objectArguments("shruti", TOLVEXBOX_DEMO_KEY))
        args.push_back(host::sym_atom(w.c_str()));
    ASSERT_NE(host::new_object("tolvexbox", args, patcher), nullptr);
    const std::string offline = boxes();
    freshPatcher();

    const testsupport::PlayingLive live;
    t_object* gone = host::new_object("tolvexbox", args, patcher);
    host::free_object(gone);
    t_object* x = host::new_object("tolvexbox", args, patcher);
    ASSERT_NE(x, nullptr);
    const std::string made = boxes();
    EXPECT_EQ(made.find("vds~"), std::string::npos) << made;
    ASSERT_TRUE(testsupport::waitForScheduled());
    while (host::scheduled_count() > 0)
        host::run_scheduler();
    // Its own box comes first here, last offline.
    const std::string built = boxes();
    EXPECT_EQ(std::count(built.begin(), built.end(), '\n'),
              std::count(offline.begin(), offline.end(), '\n'))
        << built << "\noffline:\n"
        << offline;
    EXPECT_EQ(built.find("p shruti"), built.rfind("p shruti")) << "built once";
    host::free_object(x);
}
