// Every object of the library has a help patch beside it, as Pd's Help looks for
// it, and each opens in Pd with its object and an example into dac~, without an error;
// its example, its messages sent as a user clicks them, sounds on both speakers.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/TempFolder.h>

#include "PdCapture.h"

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
            text, std::regex(std::string("#X obj [0-9]+ [0-9]+ ") + name + "[ ;,]")))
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

// The message boxes a user clicks to hear each example, in their order, as their text
// stands in the help patch (tolvexbox's example plays by itself, its dac~ inside the
// patch it builds).
struct Example
{
    const char* object;
    std::vector<std::string> clicks;
};

const Example kExamples[] = {
    {"vd~",
     {"opt 2", "sffs 0 ::tampura_pa", "sffs 1 ::tampura_middle", "sffs 2 ::tampura_middle_2",
      "sffs 3 ::tampura_low", "oofs 0 1 \\, oofs 1 1 \\, oofs 2 1 \\, oofs 3 1", "nsfgt 1"}},
    {"vds~", {"sffs 0 ::shruti_middle", "sffs 1 ::shruti_low", "oofs 0 1 \\, oofs 1 1"}},
    {"rk~", {"st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB", "b 0"}},
    {"rk~", {"spg Hindustani-Teentaal-Theka-Drut\\ theka", "b 0"}},
    {"vdm~", {"fader 0 0.2", "fader 6 1", "on 0 1", "on 6 1"}},
    {"hwn~", {"b 0", "opt 2"}},
    {"zb~", {"onOff 1"}},
    {"sysprobe", {"vmi -1"}},
    {"pwu_tr", {"show 1"}},
    {"korvane_change", {"60"}},
};

void PrintTo(const Example& e, std::ostream* os)
{
    *os << e.object;
    for (const std::string& c : e.clicks)
        *os << " [" << c << "]";
}

// The lines of the boxes of a patch's main window, in their order (a subpatch is the
// line that closes it).
std::vector<std::string> main_boxes(const std::string& patch)
{
    std::vector<std::string> boxes;
    std::istringstream lines(patch);
    int depth = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("#N canvas", 0) == 0)
            ++depth;
        else if (line.rfind("#X restore", 0) == 0 && --depth == 1)
            boxes.push_back(line);
        else if (depth == 1 && line.rfind("#X ", 0) == 0 && line.rfind("#X connect", 0) != 0)
            boxes.push_back(line);
    }
    return boxes;
}

class PdHelpExample : public ::testing::TestWithParam<Example>
{
};

// The help patch runs with its dac~ a capture; a box receiving help-click-K bangs each
// message box in turn, as a click does, and signal processing starts.
TEST_P(PdHelpExample, SoundsOnBothSpeakersWithoutAnError)
{
    const Example& e = GetParam();
    const std::string help = slurp(std::string(VINDRASOL_PD_DIR) + "/" + e.object + "-help.pd");
    testsupport::TempFolder folder;
    const std::string wav = folder.file("out.wav");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(help, m, std::regex("#X obj ([0-9]+) ([0-9]+) dac~ 1 2;\\n")));
    std::ostringstream patch;
    patch << m.prefix() << pdtest::capture_box(2, 44100, std::stoi(m[1]), std::stoi(m[2]))
          << m.suffix();
    const std::vector<std::string> boxes = main_boxes(help);
    std::string clicks;
    for (std::size_t k = 0; k < e.clicks.size(); ++k)
    {
        const std::regex box("#X msg [0-9]+ [0-9]+ (.*?)(, f [0-9]+)?;");
        auto found = std::find_if(boxes.begin(), boxes.end(),
                                  [&](const std::string& line) {
                                      return std::regex_match(line, m, box) && m[1] == e.clicks[k];
                                  });
        ASSERT_NE(found, boxes.end()) << "no message box [" << e.clicks[k] << "]";
        patch << "#X obj 10 " << 10 + 30 * k << " r help-click-" << k << ";\n#X connect "
              << boxes.size() + k << " 0 " << found - boxes.begin() << " 0;\n";
        clicks += " \\; help-click-" + std::to_string(k) + " bang";
    }
    std::ofstream(folder.file("help.pd")) << patch.str();
    std::ofstream(folder.file("clicks.pd"))
        << "#N canvas 0 0 300 200 12;\n#X obj 10 10 loadbang;\n#X msg 10 40" << clicks
        << " \\; pd dsp 1 " << pdtest::capture_start()
        << ";\n#X obj 10 70 delay 1100;\n#X msg 10 100 " << pdtest::capture_write_and_quit(wav, 2)
        << ";\n#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n#X connect 2 0 3 0;\n";
    const int status = std::system(("cd " + folder.path() +
                                    " && timeout 60 " PD_PROGRAM
                                    " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR
                                    " -lib vindrasol -open help.pd -open clicks.pd >log 2>&1")
                                       .c_str());
    const std::string log = slurp(folder.file("log"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(error_lines(log), "") << log;

    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << log;
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    ASSERT_EQ(info.channels, 2);
    double energy[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < s.size(); ++i)
        energy[i % 2] += static_cast<double>(s[i]) * s[i];
    EXPECT_GT(energy[0], 1.0) << "the left speaker is silent";
    EXPECT_GT(energy[1], 1.0) << "the right speaker is silent";
}

INSTANTIATE_TEST_SUITE_P(Examples, PdHelpExample, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info)
                         {
                             std::string name = info.param.object;
                             for (char& c : name)
                                 if (c == '~')
                                     c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
