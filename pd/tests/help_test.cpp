// Every object of the library has a help patch beside it, as Pd's Help looks for
// it, and each opens in Pd with its object and an example into dac~, without an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <testsupport/TempFolder.h>

namespace
{

const char* const kObjects[] = {"vd~",  "vds~", "rk~",      "tolvexbox", "vdm~",
                                "hwn~", "zb~",  "sysprobe", "pwu_tr",    "korvane_change"};

using testsupport::slurp;

// Pd's error lines in batch mode: errors, and the lines of a box it could not make.
std::string error_lines(const std::string& log)
{
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("error", 0) == 0 || line.rfind("verbose(0)", 0) == 0 ||
            line.rfind("verbose(1)", 0) == 0 || line.find("couldn't create") != std::string::npos)
            found += line + "\n";
    return found;
}

TEST(PdHelp, EveryObjectsHelpPatchOpensWithoutAnError)
{
    testsupport::TempFolder folder;
    const std::string quit = folder.file("quit.pd");
    std::ofstream(quit) << "#N canvas 0 0 100 100 12;\n#X obj 10 10 loadbang;\n"
                           "#X msg 10 40 \\; pd quit;\n#X connect 0 0 1 0;\n";
    for (const char* name : kObjects)
    {
        SCOPED_TRACE(name);
        const std::string help = std::string(VINDRASOL_PD_DIR) + "/" + name + "-help.pd";
        const std::string text = slurp(help);
        ASSERT_FALSE(text.empty()) << help;
        EXPECT_TRUE(std::regex_search(
            text, std::regex(std::string("#X obj [0-9]+ [0-9]+ ") + name + "[ ;]")))
            << "no box";
        // tolvexbox's example is its stored patch, which holds the dac~.
        if (std::string(name) != "tolvexbox")
        {
            EXPECT_NE(text.find(" dac~ 1 2;"), std::string::npos) << "no example into dac~";
        }
        EXPECT_NE(text.find("\\; pd dsp 1;"), std::string::npos);

        const std::string log = folder.file(std::string("log"));
        const int status = std::system(("cd " + folder.path() +
                                        " && timeout 60 " PD_PROGRAM
                                        " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR
                                        " -lib vindrasol -open '" +
                                        help + "' -open quit.pd >log 2>&1")
                                           .c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string out = slurp(log);
        EXPECT_NE(out.find("vindrasol: 10 objects"), std::string::npos) << out;
        EXPECT_EQ(error_lines(out), "") << out;
    }
}

// The check itself sees Pd's error lines, as Pd 0.53 prints them.
TEST(PdHelp, ErrorLinesAreSeen)
{
    testsupport::TempFolder folder;
    std::ofstream(folder.file("bad.pd"))
        << "#N canvas 0 0 100 100 12;\n#X obj 10 10 nosuchthing;\n#X obj 10 40 zb~;\n"
           "#X msg 10 70 bogus;\n#X obj 10 100 loadbang;\n#X msg 10 130 \\; pd quit;\n"
           "#X connect 3 0 2 0;\n#X connect 2 0 1 0;\n#X connect 3 0 4 0;\n";
    std::system(("cd " + folder.path() +
                 " && timeout 60 " PD_PROGRAM
                 " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR
                 " -lib vindrasol -open bad.pd >log 2>&1")
                    .c_str());
    const std::string found = error_lines(slurp(folder.file("log")));
    EXPECT_NE(found.find("couldn't create"), std::string::npos) << found;
    EXPECT_NE(found.find("zb~: no method for 'bogus'"), std::string::npos) << found;
}

} // namespace
