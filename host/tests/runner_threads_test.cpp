// hostrun --threads: messages from message threads of their own while vectors
// render, and the scheduler on a thread of its own. Run under ThreadSanitizer by make
// test-tsan, which the runner inherits.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace
{

using testsupport::slurp;

struct Outcome
{
    int status;
    std::string out, err;
};

Outcome hostrun(const testsupport::TempFolder& dir, const std::string& patch_text,
                const std::string& options)
{
    std::ofstream(dir.file("test.patch")) << patch_text;
    const std::string command = std::string(HOSTRUN) + " " + dir.file("test.patch") +
                                " --bundles " + HOST_TEST_BUNDLES + " " + options + " >" +
                                dir.file("out") + " 2>" + dir.file("err");
    const int status = std::system(command.c_str());
    return Outcome{WEXITSTATUS(status), slurp(dir.file("out")), slurp(dir.file("err"))};
}

// Messages due at different vectors arrive in their order from three threads; those
// at time 0 come first, before the signals start.
TEST(RunnerThreads, MessagesKeepTheirOrderFromOneVectorToTheNext)
{
    testsupport::TempFolder dir;
    std::string patch = "object t hosttest~\nobject s sink~\nconnect t 0 s 0\n";
    for (int i = 1; i <= 300; ++i)
        patch += "send " + std::to_string(i * 0.002) + " t typed " + std::to_string(i) + " 0 x\n";
    patch += "send 0 t typed 0 0 first\n";
    const Outcome r = hostrun(dir, patch, "-t 1 --threads 3");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    long expected = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.compare(0, 12, "post: typed ") == 0)
        {
            EXPECT_EQ(std::stol(line.substr(12)), expected++) << line;
        }
    }
    EXPECT_EQ(expected, 301);
}

// Every plug-in with signals, and the control objects, take a message every few
// milliseconds from four threads while the render runs: it ends whole, finite, with
// every beat the metronome counted printed, and no console error.
TEST(RunnerThreads, APatchOfEveryPlugInPlaysWithFourMessageThreads)
{
    testsupport::TempFolder dir;
    std::string patch = "object v vd~\nobject s vds~\nobject k rk~\nobject z zb~\n"
                        "object h hwn~\nobject m vdm~\nobject c korvane_change\n"
                        "object l pwu_tr x set a b c d\nobject q sysprobe\n"
                        "object sink sink~\nobject d dac~ 1 2\nobject p print beat\n"
                        "object o print out\n";
    for (int j = 0; j < 4; ++j)
        patch += "connect v " + std::to_string(j) + " m " + std::to_string(j == 0 ? 0 : j) + "\n";
    patch += "connect s 0 h 0\nconnect s 1 h 1\nconnect s 2 h 2\n"
             "connect h 0 m 4\nconnect h 1 m 5\nconnect h 2 sink 0\nconnect h 3 sink 0\n"
             "connect s 3 sink 0\nconnect k 0 m 8\nconnect k 1 sink 0\nconnect z 0 m 12\n"
             "connect m 0 d 0\nconnect m 1 d 1\nconnect m 2 sink 0\nconnect m 3 sink 0\n"
             "connect z 5 p 0\nconnect c 0 o 0\nconnect l 0 o 0\nconnect q 0 o 0\n";
    for (const char* setup :
         {"v sffs 0 ::tampura_middle", "v oofs 0 1", "v nlfs 0 300", "v tf 0.02",
          "s sffs 0 ::shruti_middle", "s oofs 0 1", "h b 0", "h opt 2", "k b 0",
          "k st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB", "z onOff 1", "z tempo 240",
          "m on 6 1", "m fader 6 0.5"})
        patch += std::string("send 0 ") + setup + "\n";
    for (int t = 0; t < 4; ++t)
        patch += "send 0 m on " + std::to_string(t) + " 1\nsend 0 m fader " + std::to_string(t) +
                 " 0.5\n";
    for (int i = 1; i <= 400; ++i)
    {
        const std::string at = "send " + std::to_string(i * 0.005) + " ";
        patch += at + "v nsfs 0 " + std::to_string(i % 3) + "\n";
        patch += at + "v ffa " + std::to_string(0.5 + (i % 2) * 0.25) + "\n";
        patch += at + "s ffs 0 " + std::to_string(0.25 + (i % 3) * 0.1) + "\n";
        patch += at + "k sb " + std::to_string(60 + i % 200) + "\n";
        patch += at + "h sp 4 " + std::to_string(i % 9 - 4) + "\n";
        patch += at + "m fader 0 " + std::to_string((i % 4) * 0.25) + "\n";
        patch += at + "c " + std::to_string(i % 5) + "\n";
        patch += at + "l " + std::to_string(i % 4) + "\n";
        patch += at + "q vmi " + std::to_string(i % 14) + "\n";
    }
    const Outcome r = hostrun(dir, patch, "-t 2 --threads 4 --strict -o " + dir.file("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("hostrun: the patch produced 0 console errors"), std::string::npos);

    SF_INFO info{};
    SNDFILE* f = sf_open(dir.file("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.frames, 88200);
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    double energy = 0.0;
    for (float s : samples)
    {
        ASSERT_TRUE(std::isfinite(s));
        energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(energy, 0.0);
    // 240 beats a minute: counted from a quarter of a second on, the last one sample
    // before the end, as each click starts a sample before its beat.
    std::size_t beats = 0;
    for (std::size_t at = r.out.find("beat: "); at != std::string::npos;
         at = r.out.find("beat: ", at + 1))
        ++beats;
    EXPECT_EQ(beats, 8u);
}

} // namespace

namespace
{

// Lines of "send TIME ID MESSAGE": count messages every 5 ms, message(i) the i-th.
std::string timedSends(int count, int perTime, const std::function<std::string(int)>& message)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "send " + std::to_string((i / perTime) * 0.005) + " " + message(i) + "\n";
    return lines;
}

} // namespace

// The control objects, each sent to from four threads at once: korvane_change
// compares and keeps its last number, sysprobe objects share the one statistics
// record, pwu_tr objects answer from the one list of every object. Whatever the
// order the messages come in, each that must answer does so once.
TEST(RunnerThreads, ControlObjectsTakeMessagesFromFourThreads)
{
    testsupport::TempFolder dir;
    std::string patch = "object k korvane_change\nobject a sysprobe\nobject b sysprobe\n"
                        "object t pwu_tr x say one two three four\n"
                        "object u pwu_tr x say uno dos tres cuatro\n"
                        "object pk print k\nobject pv print v\nobject pt print t\n"
                        "connect k 0 pk 0\nconnect a 0 pv 0\nconnect b 0 pv 0\n"
                        "connect t 0 pt 0\nconnect u 0 pt 0\n";
    patch += timedSends(400, 8, [](int i) { return "k " + std::to_string(i % 3); });
    patch += timedSends(400, 8,
                        [](int i)
                        {
                            const int selectors[] = {0, 1, 13, 2};
                            return std::string(i % 2 ? "b" : "a") + " vmi " +
                                   std::to_string(selectors[(i / 2) % 4]);
                        });
    patch += timedSends(400, 8,
                        [](int i)
                        {
                            return i % 4 == 3 ? std::string(i % 8 == 3 ? "t" : "u") + " bang"
                                              : std::string(i % 2 ? "u" : "t") + " " +
                                                    std::to_string(i % 4);
                        });
    const Outcome r = hostrun(dir, patch, "-t 2.1 --threads 4 --strict");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);

    std::istringstream lines(r.out);
    int numbers = 0, vmAnswers = 0, texts = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.compare(0, 3, "k: ") == 0)
        {
            EXPECT_TRUE(line == "k: int 0" || line == "k: int 1" || line == "k: int 2") << line;
            ++numbers;
        }
        vmAnswers += line.compare(0, 3, "v: ") == 0;
        texts += line.compare(0, 7, "t: say ") == 0;
    }
    // Each vector's eight numbers change at least once.
    EXPECT_GE(numbers, 50);
    EXPECT_LE(numbers, 400);
    EXPECT_EQ(vmAnswers, 400);
    // A language code makes both objects answer; a bang, the one it reaches.
    EXPECT_EQ(texts, 300 * 2 + 100);
}

// A mute from a message thread while the scheduler runs every metered object's lists:
// each object muted and unmuted a hundred times plays on with finite samples.
TEST(RunnerThreads, MutesComeWhileTheMetersRun)
{
    testsupport::TempFolder dir;
    std::string patch = "object v vd~\nobject s vds~\nobject h hwn~\nobject m vdm~\n"
                        "object k rk~\nobject z zb~\nobject sink sink~\nobject d dac~ 1 2\n"
                        "object p print meter\n";
    for (int j = 0; j < 4; ++j)
        patch += "connect v " + std::to_string(j) + " m " + std::to_string(j) + "\n";
    patch += "connect s 0 h 0\nconnect s 1 h 1\nconnect s 2 h 2\nconnect s 3 sink 0\n"
             "connect h 0 m 4\nconnect h 1 m 5\nconnect h 2 sink 0\nconnect h 3 sink 0\n"
             "connect k 0 m 8\nconnect k 1 sink 0\nconnect z 0 m 12\n"
             "connect m 0 d 0\nconnect m 1 d 1\nconnect m 2 sink 0\nconnect m 3 sink 0\n"
             "connect h 5 p 0\nconnect v 5 p 0\nconnect m 13 p 0\n";
    for (const char* setup :
         {"v sffs 0 ::tampura_middle", "v oofs 0 1", "s sffs 0 ::shruti_middle", "s oofs 0 1",
          "h b 0", "h opt 2", "k b 0", "k st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB",
          "z onOff 1", "m on 0 1", "m on 1 1", "m on 6 1", "m fader 6 0.5", "m fader 0 1",
          "m fader 1 1"})
        patch += std::string("send 0 ") + setup + "\n";
    const char* const ids[] = {"v", "s", "h", "m", "k", "z"};
    for (int i = 0; i < 600; ++i)
        patch += "mute " + std::to_string(0.01 + (i / 6) * 0.01) + " " + ids[i % 6] + " " +
                 std::to_string((i / 6) % 2 == 0 ? 1 : 0) + "\n";
    const Outcome r = hostrun(dir, patch, "-t 1.1 --threads 2 --strict -o " + dir.file("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.out.find("meter: peaks"), std::string::npos);

    SF_INFO info{};
    SNDFILE* f = sf_open(dir.file("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    for (float s : samples)
        ASSERT_TRUE(std::isfinite(s));
}
