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
             // a host object's error line
             "error: Loading resource file nothing_here : No File found\n",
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
    EXPECT_NE(text.find("error: Error while reading nowhere.wav"), std::string::npos) << text;
}

// The demo patch, its dac~ made a capture, opens without an error line and plays in
// both channels.
TEST(PdDemo, PlaysInStereoWithoutAnError)
{
    testsupport::TempFolder folder;
    std::istringstream lines(slurp(std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.pd"));
    std::ostringstream patch, links;
    int boxes = 0;
    bool captured = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("#X connect", 0) == 0)
        {
            links << line << "\n";
            continue;
        }
        const std::size_t dac = line.find(" dac~ 1 2;");
        if (dac != std::string::npos)
        {
            patch << pdtest::capture_box(2, 3 * 44100, 10, 10);
            captured = true;
            ++boxes;
            continue;
        }
        boxes += line.rfind("#X ", 0) == 0;
        patch << line << "\n";
    }
    ASSERT_TRUE(captured) << "the demo has no dac~ 1 2";
    const std::string wav = folder.path() + "/demo.wav";
    patch << "#X obj 10 10 loadbang;\n#X msg 10 40 " << pdtest::capture_start()
          << ";\n#X obj 10 70 delay 3000;\n#X msg 10 100 " << pdtest::capture_write_and_quit(wav, 2)
          << ";\n";
    links << "#X connect " << boxes << " 0 " << boxes + 1 << " 0;\n"
          << "#X connect " << boxes << " 0 " << boxes + 2 << " 0;\n"
          << "#X connect " << boxes + 2 << " 0 " << boxes + 3 << " 0;\n";
    std::ofstream(folder.path() + "/demo.pd") << patch.str() << links.str();
    const std::string log = folder.path() + "/pd.log";
    ASSERT_EQ(run_pd(folder.path() + "/demo.pd", log), 0) << slurp(log);
    EXPECT_EQ(slurp(log).find("error"), std::string::npos) << slurp(log);

    int channels = 0;
    const std::vector<float> s = samples(wav, channels);
    ASSERT_EQ(channels, 2);
    ASSERT_GE(s.size(), static_cast<std::size_t>(2 * 44100 * 2));
    double energy[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < s.size(); ++i)
        energy[i % 2] += static_cast<double>(s[i]) * s[i];
    EXPECT_GT(energy[0], 1.0);
    EXPECT_GT(energy[1], 1.0);
}

} // namespace
