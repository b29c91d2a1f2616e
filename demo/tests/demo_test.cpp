// The demo plays in stereo, a seeded render can be made again byte for byte, and the
// metronome counts the tabla's beats as they fall.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/TempFolder.h>

namespace
{

using testsupport::slurp;

class Demo : public ::testing::Test
{
protected:
    // Renders the first seconds of the demo, which reach every string; what print
    // writes goes to NAME.out.
    int render(const std::string& name, const std::string& options,
               const std::string& patch = std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.patch")
    {
        const std::string command = std::string(HOSTRUN) + " " + patch + " -t 4 -o " + dir + "/" +
                                    name + " " + options + " >" + dir + "/" + name + ".out 2>" +
                                    dir + "/" + name + ".err";
        return WEXITSTATUS(std::system(command.c_str()));
    }

    // The render NAME's samples, its two channels interleaved; none unless it is stereo.
    std::vector<float> stereo(const std::string& name)
    {
        SF_INFO info{};
        SNDFILE* f = sf_open((dir + "/" + name).c_str(), SFM_READ, &info);
        if (f == nullptr)
            return {};
        std::vector<float> s(info.channels == 2 ? static_cast<std::size_t>(info.frames) * 2 : 0);
        sf_readf_float(f, s.data(), static_cast<sf_count_t>(s.size() / 2));
        sf_close(f);
        return s;
    }

    testsupport::TempFolder folder;
    const std::string dir = folder.path();
};

TEST_F(Demo, ASeededRenderIsStereoAndRepeatsByteForByte)
{
    ASSERT_EQ(render("a.wav", "--seed 7 --strict"), 0) << slurp(dir + "/a.wav.err");
    ASSERT_EQ(render("b.wav", "--seed 7"), 0);
    const std::string a = slurp(dir + "/a.wav");
    EXPECT_EQ(a, slurp(dir + "/b.wav"));

    // The tampura alone: the shruti box, the tabla and the metronome in the middle muted.
    const std::string drones = dir + "/drones.patch";
    std::ofstream(drones) << slurp(std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.patch")
                          << "mute 0 shruti 1\nmute 0 tabla 1\nmute 0 clicks 1\n";
    ASSERT_EQ(render("c.wav", "--seed 7", drones), 0);
    const std::vector<float> s = stereo("c.wav");
    ASSERT_FALSE(s.empty()) << "no stereo render";
    // Pa and the first Sa, plucked in the first two seconds, sound left of the middle;
    // the second Sa and the lower Sa, in the next two, right of it.
    const std::size_t half = s.size() / 2;
    auto energy = [&](std::size_t from, std::size_t to, std::size_t channel)
    {
        double sum = 0.0;
        for (std::size_t i = from + channel; i < to; i += 2)
            sum += static_cast<double>(s[i]) * s[i];
        return sum;
    };
    EXPECT_GT(energy(0, half, 0), 1.5 * energy(0, half, 1));
    EXPECT_GT(energy(half, s.size(), 1), energy(half, s.size(), 0));
}

// demo/click.patch: a burst as long as the pulse's flat top on every beat, a little
// after it (the pulse's rise), and beat 1's bursts, the accents, louder than the rest.
TEST_F(Demo, TheClickPatchClicksOnEveryBeatWithItsAccentOnTheFirst)
{
    ASSERT_EQ(render("click.wav", "--seed 1 --strict",
                     std::string(VINDRASOL_SOURCE_DIR) + "/demo/click.patch"),
              0)
        << slurp(dir + "/click.wav.err");
    const std::vector<float> s = stereo("click.wav");
    ASSERT_FALSE(s.empty()) << "no stereo render";
    struct Burst
    {
        long first, last;
        double energy;
    };
    std::vector<Burst> bursts;
    for (long i = 0; i < static_cast<long>(s.size() / 2); ++i)
    {
        const float left = s[2 * static_cast<std::size_t>(i)];
        const float right = s[2 * static_cast<std::size_t>(i) + 1];
        if (left * left < 1e-8f && right * right < 1e-8f)
            continue;
        if (bursts.empty() || i - bursts.back().last > 2205)
            bursts.push_back({i, i, 0.0});
        bursts.back().last = i;
        bursts.back().energy +=
            static_cast<double>(left) * left + static_cast<double>(right) * right;
    }
    // 4 s at 90 beats a minute, a beat every 29400 samples: beat 1 at once, then 2, 3, 4
    // and 1 and 2 again.
    ASSERT_EQ(bursts.size(), 6u);
    std::vector<double> loudness; // mean energy of each burst's samples
    for (std::size_t k = 0; k < bursts.size(); ++k)
    {
        SCOPED_TRACE("beat " + std::to_string(k));
        const long beat = 29400 * static_cast<long>(k);
        EXPECT_GE(bursts[k].first, beat + 300); // the pulse rises over 8 ms, 353 samples,
        EXPECT_LE(bursts[k].first, beat + 500); // and the gate opens at the next vector
        const long length = bursts[k].last - bursts[k].first + 1;
        EXPECT_GE(length, 1323 - 64); // 30 ms, to a vector
        EXPECT_LE(length, 1323 + 64);
        loudness.push_back(bursts[k].energy / static_cast<double>(length));
    }
    for (std::size_t k : {1, 2, 3, 5})
    {
        EXPECT_GT(loudness[0], 2.0 * loudness[k]) << "beat " << k;
        EXPECT_GT(loudness[4], 2.0 * loudness[k]) << "beat " << k;
    }
}

TEST_F(Demo, TheMetronomeCountsTheTablasBeatsInTheSameVector)
{
    ASSERT_EQ(render("t.wav", "--timestamps"), 0) << slurp(dir + "/t.wav.err");
    // "@V tabla: beat N LABEL" and "@V metronome: int N", V the vectors run.
    std::istringstream lines(slurp(dir + "/t.wav.out"));
    std::vector<std::string> beats, clicks;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string vector, who, what, number;
        words >> vector >> who >> what >> number;
        if (who == "tabla:" && what == "beat")
            beats.push_back(vector + " " + number);
        else if (who == "metronome:")
            clicks.push_back(vector + " " + number);
    }
    // Four seconds at 100 bpm: beats 1 to 7; the metronome's first click, at beat 1,
    // is not counted.
    ASSERT_EQ(beats.size(), 7u);
    EXPECT_EQ(beats[0].substr(beats[0].find(' ')), " 1");
    EXPECT_EQ(clicks, std::vector<std::string>(beats.begin() + 1, beats.end()));
}

// Each command the README shows that runs here, as it is written there (from the
// project's folder, with the build's runner and folder), and the first line it
// writes to its output or, for a refusal, to standard error.
TEST_F(Demo, TheReadmeCommandsRunAsItSays)
{
    struct Case
    {
        std::string arguments;
        int status;
        bool toErrors;     // the line is the first on standard error
        std::string first; // what the line starts with
    } cases[] = {
        {"demo/controls.patch -t 3", 0, false, "pwu_tr 1.0 (built "},
        {std::string(VINDRASOL_BUILD_DIR) + "/patchloader/tolvexbox-demo.patch --print-patch -o " +
             dir + "/stored.wav",
         0, false, "patcher"},
        {"--help", 0, false, "usage: hostrun PATCH [OPTION]..."},
        {"--taals", 0, false, "Hindustani-Adachautaal-Theka: 14 beats, 2 phrases"},
        {"demo/demo.patch -r 0.4", 2, true,
         "hostrun: -r was given 0.4; it takes a whole number from 1000 to 768000"},
        {"demo", 1, true, "demo:0: a folder, not a patch file"},
    };
    for (const Case& c : cases)
    {
        if (c.first == "patcher" &&
            !std::ifstream(std::string(VINDRASOL_BUILD_DIR) + "/patchloader/tolvexbox-demo.patch"))
            continue; // a build that ships a store of its own
        const std::string command = std::string("cd ") + VINDRASOL_SOURCE_DIR + " && " + HOSTRUN +
                                    " " + c.arguments + " >" + dir + "/out 2>" + dir + "/err";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), c.status) << c.arguments;
        const std::string text = slurp(dir + (c.toErrors ? "/err" : "/out"));
        EXPECT_EQ(text.substr(0, text.find('\n')).rfind(c.first, 0), 0u)
            << c.arguments << " gave " << text.substr(0, 300);
    }
}

} // namespace
