// Every level, gain and fader of every plug-in at once at the bound of every level, and
// then beyond it: the outputs of each plug-in, and the mix of all, stay finite.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "toolkit/LevelBound.h"

namespace
{

using testsupport::slurp;

std::string exact(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(RunnerLevels, EveryLevelAtTheBoundAndBeyondKeepsEverySampleFinite)
{
    // The messages that set a level, gain or fader, by object; the drones' strings all
    // sound, each chain feeds the mixer, whose every track and master are on.
    std::vector<std::string> levels, gains;
    for (const char* drone : {"v", "s"})
    {
        for (int k = 0; k < 5; ++k)
            levels.push_back(std::string(drone) + " ffs " + std::to_string(k));
        levels.push_back(std::string(drone) + " ffa");
    }
    for (int c = 0; c < 4; ++c)
    {
        gains.push_back("v cg " + std::to_string(c));
        gains.push_back("h cg " + std::to_string(c));
    }
    levels.insert(levels.end(), {"k ffs 0", "k ffs 1", "k sf"});
    for (int t = 0; t <= 6; ++t)
        levels.push_back("m fader " + std::to_string(t));

    std::string patch = "object v vd~\nobject s vds~\nobject h hwn~\nobject m vdm~\n"
                        "object k rk~\nobject sink sink~\nobject d dac~ 1 2 3 4 5 6\n";
    for (int j = 0; j < 4; ++j)
        patch += "connect v " + std::to_string(j) + " m " + std::to_string(j) + "\n";
    patch += "connect s 0 h 0\nconnect s 1 h 1\nconnect s 2 h 2\nconnect s 3 sink 0\n"
             "connect h 0 m 4\nconnect h 1 m 5\nconnect h 2 sink 0\nconnect h 3 sink 0\n"
             "connect k 0 m 8\nconnect k 1 sink 0\nconnect m 0 d 0\nconnect m 1 d 1\n"
             "connect m 2 sink 0\nconnect m 3 sink 0\nconnect v 0 d 2\nconnect s 0 d 3\n"
             "connect h 0 d 4\nconnect k 0 d 5\n";
    for (int k = 0; k < 5; ++k)
        patch += "send 0 v sffs " + std::to_string(k) + " ::tampura_middle\nsend 0 v oofs " +
                 std::to_string(k) + " 1\nsend 0 s sffs " + std::to_string(k) +
                 " ::shruti_middle\nsend 0 s oofs " + std::to_string(k) + " 1\n";
    for (int t = 0; t <= 6; ++t)
        patch += "send 0 m on " + std::to_string(t) + " 1\n";
    patch += "send 0 h b 0\nsend 0 h opt 2\nsend 0 k b 0\n"
             "send 0 k st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB\n";

    // The bound, just below it, then each value past it, which must change nothing.
    const float bound = static_cast<float>(kLevelBound);
    const std::vector<double> taken = {bound, std::nextafter(bound, 0.0f), bound};
    const std::vector<double> beyond = {std::nextafter(bound, FLT_MAX), 1e38, FLT_MAX};
    double at = 0.1;
    for (const std::vector<double>* values : {&taken, &beyond})
        for (double v : *values)
        {
            for (const std::string& m : levels)
                patch += "send " + exact(at) + " " + m + " " + exact(v) + "\n";
            for (const std::string& m : gains)
                patch += "send " + exact(at) + " " + m + " " + exact(v) + "\n";
            at += 0.1;
        }
    // Levels beyond the bound below zero are refused too.
    for (const std::string& m : levels)
        patch += "send " + exact(at) + " " + m + " " + exact(-FLT_MAX) + "\n";

    testsupport::TempFolder dir;
    std::ofstream(dir.file("test.patch")) << patch;
    const std::string command = std::string(HOSTRUN) + " " + dir.file("test.patch") +
                                " -t 1.2 -o " + dir.file("out.wav") + " >/dev/null 2>" +
                                dir.file("err");
    const int status = std::system(command.c_str());
    const std::string err = slurp(dir.file("err"));
    ASSERT_EQ(WEXITSTATUS(status), 0) << err.substr(0, 2000);
    EXPECT_EQ(count(err, "is outside -1000 to 1000"), levels.size() * (beyond.size() + 1));
    EXPECT_EQ(count(err, "is above 1000"), gains.size() * beyond.size());
    EXPECT_NE(
        err.find("the patch produced " +
                 std::to_string((levels.size() + gains.size()) * beyond.size() + levels.size()) +
                 " console errors"),
        std::string::npos)
        << err.substr(0, 2000);

    SF_INFO info{};
    SNDFILE* f = sf_open(dir.file("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(info.channels, 6);
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    std::vector<double> energy(6, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(samples[i])) << "channel " << i % 6 + 1 << " frame " << i / 6;
        energy[i % 6] += static_cast<double>(samples[i]) * samples[i];
    }
    // Each chain sounds at the bound: nothing was silenced to stay finite.
    for (int c = 0; c < 6; ++c)
        EXPECT_GT(energy[static_cast<std::size_t>(c)], 0.0) << "channel " << c + 1;
}
