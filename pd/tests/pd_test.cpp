// The Pd library in Pd itself (batch mode): each signal object's outlets, written
// straight to a file by writesf~, equal hostrun's render of the same patch sample for
// sample; messages reach the objects typed as the host types them, and what they lack
// or refuse is a Pd error.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include "PdCapture.h"

namespace
{

const std::string kTests = std::string(VINDRASOL_SOURCE_DIR) + "/pd/tests/";
const double kSeconds = 2.0;

using testsupport::slurp;

int run(const std::string& command)
{
    return WEXITSTATUS(std::system(command.c_str()));
}

// Pd in batch mode with the library, opening patch; its console goes to log.
int run_pd(const std::string& patch, const std::string& log, long rate = 44100)
{
    return run("cd " + kTests + " && VINDRASOL_SEED=7 timeout 60 " PD_PROGRAM " -r " +
               std::to_string(rate) +
               " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR " -lib vindrasol -open " +
               patch + " >" + log + " 2>&1");
}

// The same patch for Pd: the objects with the messages sent to them at time 0 in a
// message box each, fired in the patch's order at load; dac~ becomes a capture that
// writes the render to wav for seconds. A vector other than Pd's own 64 puts it all
// in a subpatch with a block~ of that size.
std::string pd_patch(const std::string& text, const std::string& wav, double seconds, long rate,
                     long vector)
{
    std::ostringstream out;
    out << "#N canvas 0 0 800 600 12;\n";
    if (vector != 64)
        out << "#N canvas 0 0 800 600 render 0;\n";
    std::map<std::string, int> index;
    std::map<std::string, std::vector<long>> dac; // channels of each inlet
    long channels = 0;
    std::vector<std::string> ids; // objects with messages, in order
    std::map<std::string, std::string> messages;
    std::vector<std::string> connections;
    int boxes = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        if (w[0] == "object" && w[2] == "dac~")
        {
            long highest = 0;
            for (std::size_t i = 3; i < w.size(); ++i)
            {
                dac[w[1]].push_back(std::stol(w[i]));
                highest = std::max(highest, std::stol(w[i]));
            }
            channels = highest;
            out << pdtest::capture_box(static_cast<int>(highest),
                                       static_cast<long>(seconds * static_cast<double>(rate)), 10,
                                       30 * boxes);
            index[w[1]] = boxes++;
        }
        else if (w[0] == "object")
        {
            out << "#X obj 10 " << 30 * boxes;
            if (w[2] == "sink~") // Pd has none
                w = {w[0], w[1], "*~", "0"};
            for (std::size_t i = 2; i < w.size(); ++i)
                out << " " << w[i];
            out << ";\n";
            index[w[1]] = boxes++;
        }
        else if (w[0] == "connect")
        {
            const long inlet = dac.count(w[3]) ? dac[w[3]][std::stoul(w[4])] - 1 : std::stol(w[4]);
            connections.push_back(w[1] + " " + w[2] + " " + w[3] + " " + std::to_string(inlet));
        }
        else if (w[0] == "send")
        {
            EXPECT_EQ(w[1], "0") << "only messages at time 0 are written for Pd";
            if (!messages.count(w[2]))
                ids.push_back(w[2]);
            std::string& m = messages[w[2]];
            m += m.empty() ? "" : " \\,";
            for (std::size_t i = 3; i < w.size(); ++i)
                m += " " + w[i];
        }
    }
    auto box = [&](const std::string& content)
    {
        out << "#X " << content << ";\n";
        return boxes++;
    };
    const int load = box("obj 300 10 loadbang");
    std::string fan = "obj 300 40 t b b";
    for (std::size_t i = 0; i < ids.size(); ++i)
        fan += " b";
    const int trigger = box(fan);
    std::ostringstream links;
    links << "#X connect " << load << " 0 " << trigger << " 0;\n";
    // A trigger fires from the right: the messages first, in the patch's order, then
    // signals start, and recording starts.
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const int m = box("msg 300 " + std::to_string(70 + 30 * i) + messages[ids[i]]);
        links << "#X connect " << trigger << " " << ids.size() + 1 - i << " " << m << " 0;\n";
        links << "#X connect " << m << " 0 " << index[ids[i]] << " 0;\n";
    }
    const int dsp = box("msg 500 40 \\; pd dsp 1");
    const int start = box("msg 500 70 " + pdtest::capture_start());
    std::ostringstream wait;
    wait << "obj 500 100 delay " << seconds * 1000.0;
    const int delay = box(wait.str());
    const int stop = box("msg 500 130 " + pdtest::capture_write_and_quit(wav, channels));
    links << "#X connect " << trigger << " 1 " << dsp << " 0;\n"
          << "#X connect " << trigger << " 0 " << start << " 0;\n"
          << "#X connect " << trigger << " 0 " << delay << " 0;\n"
          << "#X connect " << delay << " 0 " << stop << " 0;\n";
    for (const std::string& c : connections)
    {
        std::istringstream f(c);
        std::string a, b;
        long o, i;
        f >> a >> o >> b >> i;
        links << "#X connect " << index[a] << " " << o << " " << index[b] << " " << i << ";\n";
    }
    std::string end;
    if (vector != 64)
    {
        box("obj 700 10 block~ " + std::to_string(vector));
        end = "#X restore 10 10 pd render;\n";
    }
    return out.str() + links.str() + end;
}

std::vector<float> samples(const std::string& path, int& channels)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    channels = info.channels;
    return s;
}

struct Render
{
    const char* patch;
    long rate;
    long vector;
};

void PrintTo(const Render& r, std::ostream* os)
{
    *os << r.patch << " at " << r.rate << " Hz, vectors of " << r.vector;
}

class PdRender : public ::testing::TestWithParam<Render>
{
protected:
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
};

TEST_P(PdRender, EqualsHostrunSampleForSample)
{
    const Render r = GetParam();
    const std::string patch = kTests + r.patch + ".patch";
    std::ostringstream options;
    options << " --strict --seed 7 -t " << kSeconds << " -r " << r.rate << " -n " << r.vector;
    ASSERT_EQ(run(std::string(HOSTRUN) + " " + patch + options.str() + " -o " + dir +
                  "/host.wav >" + dir + "/host.log 2>&1"),
              0)
        << slurp(dir + "/host.log");
    // A little longer in Pd: its delay ends at the start of a vector.
    std::ofstream(dir + "/render.pd")
        << pd_patch(slurp(patch), dir + "/pd.wav", kSeconds + 0.1, r.rate, r.vector);
    ASSERT_EQ(run_pd(dir + "/render.pd", dir + "/pd.log", r.rate), 0) << slurp(dir + "/pd.log");
    const std::string log = slurp(dir + "/pd.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;

    int host_channels = 0, pd_channels = 0;
    const std::vector<float> host = samples(dir + "/host.wav", host_channels);
    const std::vector<float> pd = samples(dir + "/pd.wav", pd_channels);
    ASSERT_EQ(pd_channels, host_channels) << log;
    ASSERT_GE(pd.size(), host.size()) << log;
    std::vector<bool> sounds(static_cast<std::size_t>(host_channels), false);
    for (std::size_t i = 0; i < host.size(); ++i)
    {
        // A dac~ adds its inlet to silence, so a -0 there is a 0.
        ASSERT_EQ(pd[i] + 0.0f, host[i])
            << "frame " << i / static_cast<std::size_t>(host_channels) << ", channel "
            << i % static_cast<std::size_t>(host_channels);
        sounds[i % static_cast<std::size_t>(host_channels)] =
            sounds[i % static_cast<std::size_t>(host_channels)] || host[i] != 0.0f;
    }
    EXPECT_TRUE(sounds[0]) << "the render is silent: it shows nothing";
}

// Pd's rate and vector size as the objects see them: a block~ of another size, and
// another rate.
INSTANTIATE_TEST_SUITE_P(SignalObjects, PdRender,
                         ::testing::Values(Render{"vd", 44100, 64}, Render{"vds", 44100, 64},
                                           Render{"rk", 44100, 64}, Render{"vdm", 44100, 64},
                                           Render{"hwn", 44100, 64}, Render{"zb", 44100, 64},
                                           Render{"vd", 48000, 64}, Render{"rk", 44100, 256},
                                           Render{"vdm", 44100, 16}),
                         [](const ::testing::TestParamInfo<Render>& info)
                         {
                             return std::string(info.param.patch) + "_" +
                                    std::to_string(info.param.rate) + "_" +
                                    std::to_string(info.param.vector);
                         });

TEST(PdMessages, AreTypedAsTheHostTypesThemAndErrorsArePdErrors)
{
    testsupport::TempFolder folder;
    const std::string log = folder.path() + "/pd.log";
    ASSERT_EQ(run_pd("messages.pd", log), 0) << slurp(log);
    const std::string text = slurp(log);
    for (const char* line : {
             // 1.9 reaches the long argument as 1: the second text.
             "typed: label bonjour\n",
             // a message the object lacks: Pd's own error
             "error: zb~: no method for 'nosuch'\n",
             // a symbol where the host wants a number: the host's error, on Pd's console
             "error: zb~: tempo: argument 1 must be a number\n",
             // a host object's error line, named by its object
             "error: vd~: Loading resource file nothing_here : No File found\n",
             // a list from an outlet, sent by the host's scheduler while signals run
             "meter: peaks ",
             "tabla: beat 1 ",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << " is missing from\n" << text;
}

// A sound named by a relative path is looked for beside the patch that holds the box,
// then along Pd's path, then in the current folder: found from any folder Pd starts in.
TEST(PdFiles, ASoundBesideThePatchOrOnPdsPathIsFound)
{
    testsupport::TempFolder folder;
    const std::string patches = folder.folder("patches"), path = folder.folder("path");
    ASSERT_TRUE(testsupport::writeWave(patches + "/beside.wav", 400, 1, testsupport::steady(0.5f)));
    ASSERT_TRUE(testsupport::writeWave(path + "/on_path.wav", 400, 1, testsupport::steady(0.5f)));
    std::ofstream(patches + "/p.pd")
        << "#N canvas 0 0 400 300 12;\n#X obj 10 10 loadbang;\n"
           "#X msg 10 40 sffs 0 beside.wav \\, sffs 1 on_path.wav \\, sffs 2 nowhere.wav;\n"
           "#X obj 10 70 vd~;\n#X msg 100 40 \\; pd quit;\n"
           "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 0 0 3 0;\n";
    const std::string log = folder.path() + "/pd.log";
    ASSERT_EQ(run("cd / && timeout 60 " PD_PROGRAM " -nogui -noaudio -batch -stderr -path " + path +
                  " -path " VINDRASOL_PD_DIR " -lib vindrasol -open " + patches + "/p.pd >" + log +
                  " 2>&1"),
              0)
        << slurp(log);
    const std::string text = slurp(log);
    EXPECT_EQ(text.find("beside.wav"), std::string::npos) << text;
    EXPECT_EQ(text.find("on_path.wav"), std::string::npos) << text;
    EXPECT_NE(text.find("error: vd~: Error while reading nowhere.wav"), std::string::npos) << text;
}

// Pd's error lines of a log, sorted: the order of those at a dsp start is Pd's.
std::vector<std::string> sorted_errors(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("error: ", 0) == 0)
            found.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    std::sort(found.begin(), found.end());
    return found;
}

// Each line an object writes names it and is a Pd error on its box, what it wrote to
// standard error too; a name with a blank reaches a message in one piece; every
// object is also vindrasol/NAME; and when signals start, an object that plays
// nothing for want of a connection, or whose status outlet reaches a dac~, says so.
TEST(PdConsole, ObjectsNameThemselvesTakeNamesWithBlanksAndSayWhyTheyAreSilent)
{
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir + "/short.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<short> ramp(100, 1000);
        sf_write_short(f, ramp.data(), 100);
        sf_close(f);
    }
    std::ofstream(dir + "/console.pd")
        << "#N canvas 0 0 900 600 12;\n"
           "#X obj 10 100 vd~;\n"                  // 0
           "#X obj 10 400 dac~;\n"                 // 1
           "#X obj 200 100 vindrasol/vds~;\n"      // 2
           "#X obj 400 100 rk~;\n"                 // 3: selects by a name with blanks
           "#X obj 600 100 rk~;\n"                 // 4: refuses
           "#X obj 400 300 print taal;\n"          // 5
           "#X obj 200 300 *~ 0;\n"                // 6
           "#X obj 10 10 loadbang;\n"              // 7
           "#X msg 10 40 sffs 0 ::nothing_here;\n" // 8
           "#X msg 200 40 sffs 0 "
        << dir
        << "/short.wav;\n"                                             // 9
           "#X msg 400 40 spg Hindustani-Teentaal-Theka-Drut theka;\n" // 10
           "#X msg 600 40 spg Nothing Here \\, st GBGC \\, sph 0;\n"   // 11
           "#X msg 10 500 \\; pd dsp 1;\n"                             // 12
           "#X obj 10 70 t b b;\n"                                     // 13: signals last
           "#X obj 10 530 delay 100;\n#X msg 10 560 \\; pd quit;\n"    // 14, 15
           "#X connect 0 0 1 0;\n#X connect 0 1 1 1;\n"
           "#X connect 2 0 1 0;\n#X connect 2 1 1 1;\n#X connect 2 2 6 0;\n"
           "#X connect 3 0 1 0;\n#X connect 3 1 1 1;\n#X connect 3 5 5 0;\n"
           "#X connect 4 0 1 0;\n"
           "#X connect 7 0 13 0;\n#X connect 13 0 12 0;\n#X connect 13 0 14 0;\n"
           "#X connect 14 0 15 0;\n#X connect 13 1 8 0;\n"
           "#X connect 13 1 9 0;\n#X connect 13 1 10 0;\n#X connect 13 1 11 0;\n"
           "#X connect 8 0 0 0;\n#X connect 9 0 2 0;\n#X connect 10 0 3 0;\n#X connect 11 0 4 0;\n";
    const std::string log = dir + "/pd.log";
    ASSERT_EQ(run_pd(dir + "/console.pd", log), 0) << slurp(log);
    const std::string text = slurp(log);
    std::vector<std::string> expected = {
        "error: rk~: No taal selected",
        "error: rk~: Program not found Nothing Here",
        "error: rk~: Unknown taal ab",
        "error: rk~: outlet 1 is its status, not sound",
        "error: rk~: outlet 1 is not connected: it plays nothing",
        "error: vd~: Loading resource file nothing_here : No File found",
        "error: vd~: TampuraSoundFile resource \"::nothing_here\" not found",
        "error: vd~: outlets 2 and 3 are not connected: it plays nothing",
        "error: vds~: ShrutiString.setStringFile has incorrect begin/end interval [0,99]. "
        "Min length=128",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_errors(text), expected) << text;
    EXPECT_NE(text.find("taal: taal Hindustani-Teentaal-Theka "), std::string::npos) << text;
    EXPECT_NE(text.find(" Drut "), std::string::npos) << text;
    EXPECT_NE(text.find("vindrasol: vd~ replaces the vd~ Pd has (Pd's own is still delread4~ "
                        "and vd~_aliased); vindrasol/vd~ always makes this library's\n"),
              std::string::npos)
        << text;
}

// demo.pd, its dac~ made a capture, opens without an error line and plays, at the
// values its controls start with, what demo/demo.patch plays, sample for sample.
TEST(PdDemo, PlaysWhatTheDemoPatchPlays)
{
    testsupport::TempFolder folder;
    const long frames = 3 * 44100;
    const std::string wav = folder.path() + "/demo.wav";
    std::istringstream lines(slurp(std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.pd"));
    std::ostringstream patch;
    int depth = 0, boxes = 0; // the main window's boxes, subpatches among them
    bool captured = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("#N canvas", 0) == 0)
            ++depth;
        else if (line.rfind("#X restore", 0) == 0)
            boxes += --depth == 1;
        else if (line.rfind("#X ", 0) == 0 && line.rfind("#X connect", 0) != 0)
            boxes += depth == 1;
        if (line.find(" dac~ 1 2;") != std::string::npos)
        {
            std::istringstream words(line);
            std::string hash, obj;
            int x = 0, y = 0;
            words >> hash >> obj >> x >> y;
            patch << pdtest::capture_box(2, frames, x, y);
            captured = true;
            continue;
        }
        patch << line << "\n";
    }
    ASSERT_TRUE(captured) << "the demo has no dac~ 1 2";
    patch << "#X obj 10 10 loadbang;\n#X msg 10 40 " << pdtest::capture_start()
          << ";\n#X obj 10 70 delay 3100;\n#X msg 10 100 " << pdtest::capture_write_and_quit(wav, 2)
          << ";\n#X connect " << boxes << " 0 " << boxes + 1 << " 0;\n#X connect " << boxes << " 0 "
          << boxes + 2 << " 0;\n#X connect " << boxes + 2 << " 0 " << boxes + 3 << " 0;\n";
    std::ofstream(folder.path() + "/demo.pd") << patch.str();
    const std::string log = folder.path() + "/pd.log";
    ASSERT_EQ(run_pd(folder.path() + "/demo.pd", log), 0) << slurp(log);
    EXPECT_EQ(slurp(log).find("error"), std::string::npos) << slurp(log);

    const std::string host = folder.path() + "/host.wav";
    ASSERT_EQ(run(std::string(HOSTRUN) + " " + VINDRASOL_SOURCE_DIR +
                  "/demo/demo.patch --seed 7 -t 3 -o " + host + " >" + folder.path() +
                  "/host.log 2>&1"),
              0)
        << slurp(folder.path() + "/host.log");
    int channels = 0, host_channels = 0;
    const std::vector<float> s = samples(wav, channels);
    const std::vector<float> h = samples(host, host_channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(host_channels, 2);
    ASSERT_EQ(h.size(), static_cast<std::size_t>(2 * frames));
    ASSERT_GE(s.size(), h.size());
    double energy[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < h.size(); ++i)
    {
        ASSERT_EQ(s[i] + 0.0f, h[i]) << "frame " << i / 2 << ", channel " << i % 2;
        energy[i % 2] += static_cast<double>(s[i]) * s[i];
    }
    EXPECT_GT(energy[0], 1.0);
    EXPECT_GT(energy[1], 1.0);
}

// The demo's list of taals: every taal hostrun --taals lists, once, each shown by its
// name and beats beside the list's button that sends its st code.
TEST(PdDemo, ListsEveryTaalByNameBesideItsCode)
{
    testsupport::TempFolder folder;
    ASSERT_EQ(run(std::string(HOSTRUN) + " --taals >" + folder.path() + "/taals"), 0);
    std::map<std::string, std::string> shipped; // code -> "NAME (BEATS)"
    {
        std::istringstream lines(slurp(folder.path() + "/taals"));
        std::string taal;
        for (std::string line; std::getline(lines, line);)
        {
            std::smatch m;
            if (std::regex_match(line, m, std::regex("Hindustani-(.*)-Theka: ([0-9]+) beats.*")))
                taal =
                    std::regex_replace(m[1].str(), std::regex("_"), " ") + " (" + m[2].str() + ")";
            else if (std::regex_match(line, m, std::regex("  st ([A-P]+)")))
                shipped[m[1]] = taal;
        }
    }
    ASSERT_EQ(shipped.size(), 20u);

    const std::string demo = slurp(std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.pd");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(demo, m,
                                  std::regex("#X obj ([0-9]+) ([0-9]+) vradio ([0-9]+) 1 0 "
                                             "([0-9]+) demo-taal ")));
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), size = std::stoi(m[3]);
    ASSERT_EQ(std::stoi(m[4]), 20);
    std::map<int, std::string> labels; // by the button they stand beside
    const std::regex label("#X text ([0-9]+) ([0-9]+) (.*);");
    for (auto it = std::sregex_iterator(demo.begin(), demo.end(), label);
         it != std::sregex_iterator(); ++it)
    {
        const int lx = std::stoi((*it)[1]), ly = std::stoi((*it)[2]);
        if (lx > x && lx < x + 3 * size && ly + size / 2 > y && ly < y + 20 * size)
            labels[(ly - y + size / 2) / size] = (*it)[3];
    }
    ASSERT_TRUE(std::regex_search(
        demo, m, std::regex("text define -k demo-taal-codes;\\n#A set ([^\\n]*);")));
    std::vector<std::string> codes;
    std::istringstream rows(m[1].str());
    for (std::string code, beats, semicolon; rows >> code >> beats >> semicolon;)
        codes.push_back(code);
    ASSERT_EQ(codes.size(), 20u);
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        EXPECT_EQ(labels[static_cast<int>(i)], shipped[codes[i]]) << "button " << i;
        ++seen[codes[i]];
    }
    EXPECT_EQ(seen.size(), 20u) << "a taal listed twice";
}

// The controls in Pd: a tempo in another laya chooses the taal again, for that laya's
// theka; one in the same laya does not; a taal chosen plays the theka of the tempo.
TEST(PdDemo, TheTempoChoosesTheTaalAgainForItsLaya)
{
    testsupport::TempFolder folder;
    std::ofstream(folder.path() + "/driver.pd")
        << "#N canvas 0 0 400 300 12;\n#X obj 10 10 r demo-laya;\n#X obj 10 40 r demo-name;\n"
           "#X obj 10 70 print shown;\n#X obj 200 10 loadbang;\n#X obj 200 40 delay 300;\n"
           "#X msg 200 70 \\; demo-tempo-gui 200;\n#X obj 200 100 delay 300;\n"
           "#X msg 200 130 \\; demo-tempo-gui 180;\n#X obj 200 160 delay 300;\n"
           "#X msg 200 190 \\; demo-taal-gui 5;\n#X obj 200 220 delay 300;\n"
           "#X msg 200 250 \\; pd quit;\n#X connect 0 0 2 0;\n#X connect 1 0 2 0;\n"
           "#X connect 3 0 4 0;\n#X connect 4 0 5 0;\n#X connect 4 0 6 0;\n#X connect 6 0 7 0;\n"
           "#X connect 6 0 8 0;\n#X connect 8 0 9 0;\n#X connect 8 0 10 0;\n#X connect 10 0 11 "
           "0;\n";
    const std::string log = folder.path() + "/pd.log";
    ASSERT_EQ(run("cd " + folder.path() +
                  " && timeout 60 " PD_PROGRAM
                  " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR
                  " -lib vindrasol -open " VINDRASOL_SOURCE_DIR "/demo/demo.pd -open driver.pd >" +
                  log + " 2>&1"),
              0);
    std::string shown;
    std::istringstream lines(slurp(log));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("shown: ", 0) == 0)
            shown += line.substr(14) + "\n";
    EXPECT_EQ(slurp(log).find("error"), std::string::npos) << slurp(log);
    // Each choice is reported twice: when it is made, and when the tabla takes it up.
    EXPECT_EQ(shown, "Madhya\nHindustani-Teentaal-Theka\nMadhya\nHindustani-Teentaal-Theka\n"
                     "Drut\nHindustani-Teentaal-Theka\nDrut\nHindustani-Teentaal-Theka\n"
                     "Drut\nHindustani-Dadra-Theka\nDrut\nHindustani-Dadra-Theka\n")
        << slurp(log);
}

} // namespace
