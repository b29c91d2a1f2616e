// The demo plays in stereo, a seeded render can be made again byte for byte, and the
// metronome counts the tabla's beats as they fall; and what the README states of the
// runner and the instruments holds as it says.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <testsupport/SoundFiles.h>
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

// A WAV header of 16-bit PCM with the given channel count and frames, and its data.
std::string wave(unsigned channels, unsigned frames)
{
    auto le = [](uint32_t v, int bytes)
    {
        std::string b;
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    const uint32_t data = frames * channels * 2;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) +
           le(44100, 4) + le(44100 * channels * 2, 4) + le(channels * 2, 2) + le(16, 2) + "data" +
           le(data, 4) + std::string(data, '\0');
}

// What the README states that a command shows: each command as a user would type it,
// from the project's folder ($H the build's runner, $D a folder of the test's own,
// which holds the patches and files below), its exit status and a line it writes to
// its output or its errors (the start of the line).
TEST_F(Demo, TheReadmeCommandsRunAsItSays)
{
    using namespace std::string_literals;
    const std::string sink = "object s sink~\nobject d dac~\n";
    const std::string drone = sink + "object v vd~\nconnect v 0 d 0\nconnect v 1 s 0\n"
                                     "connect v 2 s 0\nconnect v 3 s 0\n";
    const std::pair<std::string, std::string> files[] = {
        {"silent.patch", sink + "object k rk~\nconnect k 0 d 0\nconnect k 1 s 0\n"},
        {"tuning.patch", drone + "send 0 v nsfg 65548\n"},
        {"buffer.patch", "object b buffer~ x 60000 1000\n"},
        {"nul.patch", "object v vd~\nsend 0 v sffs 0 s.wav\0junk\n"s},
        {"zero.wav", wave(1, 0)},
        {"none.wav", wave(0, 100)},
        {"many.wav", wave(65535, 1)},
        {"noise.wav", "Not a sound file at all, though its name says it is one."},
    };
    for (const auto& f : files)
        std::ofstream(dir + "/" + f.first) << f.second;
    ::mkdir((dir + "/folder.wav").c_str(), 0755);
    for (const char* name : {"zero", "none", "many", "noise", "folder"})
        std::ofstream(dir + "/" + name + ".patch")
            << drone << "send 0 v sffs 0 " << dir << "/" << name << ".wav\n";
    // A system where the user is not root and there is no sudo.
    const std::string bare = dir + "/bin";
    ::mkdir(bare.c_str(), 0755);
    for (const char* tool : {"sh", "dpkg-query", "grep"})
        ::symlink(("/usr/bin/" + std::string(tool)).c_str(), (bare + "/" + tool).c_str());
    std::ofstream(bare + "/id") << "#!/bin/sh\necho 1000\n";
    ::chmod((bare + "/id").c_str(), 0755);

    struct Case
    {
        std::string command;
        int status;
        std::string says;
    } cases[] = {
        {"$H demo/controls.patch -t 3", 0, "pwu_tr 1.0 (built "},
        {"$H " + std::string(VINDRASOL_BUILD_DIR) +
             "/patchloader/tolvexbox-demo.patch --print-patch -o $D/stored.wav",
         0, "patcher"},
        {"$H --help", 0, "usage: hostrun PATCH [OPTION]..."},
        {"$H --taals", 0, "Hindustani-Adachautaal-Theka: 14 beats, 2 phrases"},
        {"$H demo/demo.patch -r 0.4", 2,
         "hostrun: -r was given 0.4; it takes a whole number from 1000 to 768000"},
        {"$H demo", 1, "demo:0: a folder, not a patch file"},
        // The demo's file reads in sox without a warning.
        {"$H demo/demo.patch -t 1 --seed 1 -o $D/demo.wav && sox $D/demo.wav -n stat", 0,
         "Samples read:             88200"},
        {"$H $D/silent.patch -t 1 --strict", 1, "hostrun: rk~ k stayed silent: bypassed, no taal"},
        {"$H $D/tuning.patch -t 0", 0, "error: vd~: nsfg: tuning 65548 is outside -32768 to 32767"},
        {"$H --taals >/dev/full", 1,
         "hostrun: cannot write standard output: No space left on device"},
        {"$H $D/nul.patch", 1, "$D/nul.patch:2: a NUL byte inside the word \"s.wav\""},
        {"$H $D/buffer.patch -t 0", 0, "error: buffer~ x: too large"},
        {"$H $D/zero.patch -t 0", 0,
         "error: Calling BufferAudio::setSize(...) but buffer size not defined"},
        {"$H $D/none.patch -t 0", 0, "error: Cannot create sound buffer of size 0"},
        {"$H $D/many.patch -t 0", 0, "error: Cannot create sound buffer of size -1"},
        {"$H $D/noise.patch -t 0", 0,
         "error: The file or resource $D/noise.wav is not an WAVE valid file"},
        {"$H $D/folder.patch -t 0", 0, "error: Error:a folder, not a regular file"},
        {"env PATH=$D/bin sh scripts/install-deps no-such-package", 1,
         "install-deps: missing no-such-package, and no sudo to install them: as root, run "
         "apt-get install no-such-package"},
    };
    const auto expand = [&](std::string text)
    {
        for (std::size_t at; (at = text.find("$H")) != std::string::npos;)
            text.replace(at, 2, HOSTRUN);
        for (std::size_t at; (at = text.find("$D")) != std::string::npos;)
            text.replace(at, 2, dir);
        return text;
    };
    for (const Case& c : cases)
    {
        if (c.says == "patcher" &&
            !std::ifstream(std::string(VINDRASOL_BUILD_DIR) + "/patchloader/tolvexbox-demo.patch"))
            continue; // a build that ships a store of its own
        const std::string command = std::string("cd ") + VINDRASOL_SOURCE_DIR + " && (" +
                                    expand(c.command) + ") >" + dir + "/said 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), c.status) << c.command;
        const std::string said = "\n" + slurp(dir + "/said");
        EXPECT_NE(said.find("\n" + expand(c.says)), std::string::npos)
            << c.command << " gave " << said.substr(0, 600);
    }
}

// The first channel of a render of patch (written to the test's folder), or nothing.
std::vector<float> rendered(const std::string& dir, const std::string& patch,
                            const std::string& options)
{
    std::ofstream(dir + "/timed.patch") << patch;
    const std::string command = std::string(HOSTRUN) + " " + dir + "/timed.patch " + options +
                                " -o " + dir + "/timed.wav >/dev/null 2>&1";
    std::vector<float> first;
    if (WEXITSTATUS(std::system(command.c_str())) != 0)
        return first;
    SF_INFO info{};
    SNDFILE* f = sf_open((dir + "/timed.wav").c_str(), SFM_READ, &info);
    if (f == nullptr)
        return first;
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(info.channels))
        first.push_back(all[i]);
    return first;
}

// When the README says a message is heard: the first frame at which a render with the
// message parts from one without it, against the frame it says.
TEST_F(Demo, TheReadmeTimingsHoldAsItSays)
{
    const std::string drone = "object v vd~\nobject d dac~ 1\nobject s sink~\nconnect v 0 d 0\n"
                              "connect v 1 s 0\nconnect v 2 s 0\nconnect v 3 s 0\n"
                              "send 0 v sffs 0 ::tampura_pa\nsend 0 v oofs 0 1\n"
                              "send 0 v nlfs 0 100000\n";
    const std::string tabla = "object k rk~\nobject d dac~ 1\nobject s sink~\nconnect k 0 d 0\n"
                              "connect k 1 s 0\nsend 0 k b 0\nsend 0 k sb 240\n"
                              "send 0 k st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB\n";
    // A message at 1 s comes before the vector that starts at or after it, vector k.
    const auto k = [](long n) { return (44100 + n - 1) / n; };
    struct Case
    {
        const char* says;
        std::string patch;
        std::string message;
        std::string options;
        long frame;      // where the README says the change is heard
        long often = -1; // or here, now and then
    } cases[] = {
        {"ds: string 0 is plucked at the start of the vector after", drone, "send 1 v ds\n",
         "-n 64", (k(64) + 1) * 64},
        {"ds, at 1024", drone, "send 1 v ds\n", "-n 1024", (k(1024) + 1) * 1024},
        {"rk~: a change is heard from the next vector it renders", tabla, "send 1 k sf 0.5\n",
         "-n 64", k(64) * 64},
        // The message may reach it before its vector renders, but the next waits for it.
        {"rk~ under --threads: from the vector after", tabla, "send 1 k sf 0.5\n",
         "-n 64 --threads 2", (k(64) + 1) * 64, k(64) * 64},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> plain = rendered(dir, c.patch, "-t 1.5 --seed 2 " + c.options);
        const std::vector<float> changed =
            rendered(dir, c.patch + c.message, "-t 1.5 --seed 2 " + c.options);
        ASSERT_EQ(plain.size(), changed.size()) << c.says;
        long first = 0;
        while (first < static_cast<long>(plain.size()) &&
               plain[static_cast<std::size_t>(first)] == changed[static_cast<std::size_t>(first)])
            ++first;
        EXPECT_TRUE(first == c.frame || first == c.often)
            << c.says << ": heard from frame " << first << ", not " << c.frame;
    }
}

// The shruti box's seam as the README gives it: a sine whose loop of two thirds of it
// holds a whole number of periods joins cleanly; one that does not dips 6 dB every
// loop, from 0.2 s on.
TEST_F(Demo, TheShrutiBoxsSeamIsAsTheReadmeSays)
{
    struct Case
    {
        double seconds, hertz;
        double dip;    // dB, at the deepest
        double period; // s between two dips; 0 for none
    } cases[] = {{2, 440, -6.0, 4.0 / 3.0}, {2, 441, 0, 0}, {3, 440, 0, 0}};
    for (const Case& c : cases)
    {
        const std::string sound = dir + "/sine.wav";
        const int frames = static_cast<int>(c.seconds * 44100);
        ASSERT_TRUE(testsupport::writeWave(
            sound, frames, 1,
            [&](int, int f)
            { return 0.5f * static_cast<float>(std::sin(2 * M_PI * c.hertz * f / 44100)); }));
        const std::vector<float> x = rendered(
            dir,
            "object b vds~\nobject d dac~ 1\nobject s sink~\nconnect b 0 d 0\nconnect b 1 s 0\n"
            "connect b 2 s 0\nsend 0 b sffs 0 " +
                sound + "\nsend 0 b oofs 0 1\nsend 0 b ffs 0 1\n",
            "-t 6");
        ASSERT_FALSE(x.empty());
        // Its loudness in windows of 20 ms.
        const std::size_t w = 882;
        std::vector<double> rms;
        for (std::size_t at = 0; at + w <= x.size(); at += w)
        {
            double sum = 0;
            for (std::size_t i = at; i < at + w; ++i)
                sum += static_cast<double>(x[i]) * x[i];
            rms.push_back(std::sqrt(sum / w));
        }
        std::vector<double> sorted(rms.begin() + 5, rms.end());
        std::sort(sorted.begin(), sorted.end());
        const double steady = sorted[sorted.size() / 2];
        std::vector<double> dips; // in seconds
        double deepest = 0;
        for (std::size_t i = 5; i + 1 < rms.size(); ++i)
        {
            deepest = std::min(deepest, 20 * std::log10(rms[i] / steady));
            if (rms[i] < 0.9 * steady && rms[i] <= rms[i - 1] && rms[i] <= rms[i + 1])
                dips.push_back(static_cast<double>(i * w) / 44100);
        }
        const std::string what = std::to_string(c.seconds) + " s at " + std::to_string(c.hertz);
        EXPECT_NEAR(deepest, c.dip, 0.5) << what;
        if (c.period == 0)
        {
            EXPECT_TRUE(dips.empty()) << what;
            continue;
        }
        ASSERT_GE(dips.size(), 3u) << what;
        EXPECT_NEAR(dips[0], 0.2, 0.05) << what;
        for (std::size_t i = 1; i < dips.size(); ++i)
            EXPECT_NEAR(dips[i] - dips[i - 1], c.period, 0.03) << what;
    }
}

} // namespace
