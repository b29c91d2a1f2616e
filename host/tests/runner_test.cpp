#include <gtest/gtest.h>
#include <sndfile.h>
#include <testsupport/SmallFileSystem.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

using testsupport::slurp;

class Runner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hostrunXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    Outcome run(const std::string& patch_text, const std::string& options)
    {
        const std::string patch = dir + "/test.patch";
        std::ofstream(patch) << patch_text;
        const std::string command = std::string(HOSTRUN) + " " + patch + " --bundles " +
                                    HOST_TEST_BUNDLES + " " + options + " >" + dir + "/out 2>" +
                                    dir + "/err";
        const int status = std::system(command.c_str());
        return Outcome{WEXITSTATUS(status), slurp(dir + "/out"), slurp(dir + "/err")};
    }

    std::vector<float> samples(int& channels, const std::string& name = "out.wav")
    {
        SF_INFO info{};
        SNDFILE* f = sf_open((dir + "/" + name).c_str(), SFM_READ, &info);
        if (!f)
            return {};
        channels = info.channels;
        std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(f, data.data(), info.frames);
        sf_close(f);
        return data;
    }

    std::string dir;
};

} // namespace

TEST_F(Runner, RendersTheTestModuleWithTimedMessages)
{
    // The gain change at 0.01 s (sample 441) lands before the vector starting at 448.
    Outcome r = run("# a comment\n"
                    "object t hosttest~\n"
                    "object d dac~ 2\n"
                    "connect t 0 d 0\n"
                    "send 0 t gain 0.5\n"
                    "send 0.01 t gain 0.25   # later\n",
                    "-t 0.02 -n 64 -o " + dir + "/out.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    int channels = 0;
    std::vector<float> s = samples(channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(s.size(), 882u * 2);
    EXPECT_EQ(s[0], 0.0f); // channel 1 has no inlet
    EXPECT_EQ(s[1], 0.5f);
    EXPECT_EQ(s[447 * 2 + 1], 0.5f);
    EXPECT_EQ(s[448 * 2 + 1], 0.25f);
    EXPECT_EQ(s[881 * 2 + 1], 0.25f);
}

// The file is written many vectors at a time: across batches and the short last
// vector every frame keeps its place.
TEST_F(Runner, ARenderLongerThanAWriteKeepsEveryFrameInPlace)
{
    Outcome r = run("object t hosttest~\n"
                    "object d dac~ 2\n"
                    "connect t 0 d 0\n"
                    "send 0 t gain 0.5\n"
                    "send 0.25 t gain 0.25\n"
                    "send 0.6 t gain 0.75\n",
                    "-t 0.9001 -n 64 -o " + dir + "/out.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    int channels = 0;
    std::vector<float> s = samples(channels);
    ASSERT_EQ(channels, 2);
    // 0.9001 s is 39694 frames; the changes land on the vectors from 11072 and 26496.
    ASSERT_EQ(s.size(), 39694u * 2);
    for (std::size_t k = 0; k < 39694; ++k)
    {
        const float want = k < 11072 ? 0.5f : k < 26496 ? 0.25f : 0.75f;
        ASSERT_EQ(s[2 * k], 0.0f) << "frame " << k; // channel 1 has no inlet
        ASSERT_EQ(s[2 * k + 1], want) << "frame " << k;
    }
}

TEST_F(Runner, MuteAndPrintWithTimestamps)
{
    Outcome r = run("object t hosttest~\n"
                    "object p print out\n"
                    "connect t 1 p 0\n"
                    "connect t 2 p 0\n"
                    "send 0 t 4\n"
                    "send 0.001 t later 9\n"
                    "send 0.002 t typed 1 \"two words\" x\n"
                    "mute 0 t 1\n",
                    "-r 1000 -n 1 -t 0.003 --timestamps");
    ASSERT_EQ(r.status, 0) << r.err;
    // The call queued before vector 2 runs on the scheduler after it.
    EXPECT_EQ(r.out, "@0 out: int 5\n@2 out: tick 9\n");
    EXPECT_NE(r.err.find("error: hosttest~: typed: argument 2 must be a number"),
              std::string::npos);
    EXPECT_NE(r.err.find("post: hosttest~ (test module)"), std::string::npos);
}

TEST_F(Runner, OnlyMessagesAtTimeZeroComeBeforeTheDspSetUp)
{
    // 0.00001 s rounds to sample 0, yet it is a later message: after the set-up.
    Outcome r = run("object t hosttest~\n"
                    "object s sink~\n"
                    "connect t 0 s 0\n"
                    "send 0.00001 t typed 2 0 late\n"
                    "send 0 t typed 1 0 first\n",
                    "-t 0.01");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t first = r.err.find("post: typed 1 0 first");
    const std::size_t dsp = r.err.find("post: dsp ");
    const std::size_t late = r.err.find("post: typed 2 0 late");
    ASSERT_NE(late, std::string::npos) << r.err;
    EXPECT_LT(first, dsp);
    EXPECT_LT(dsp, late);
}

TEST_F(Runner, AFileThatCannotBeWrittenWhollyFails)
{
    const std::string patch = dir + "/test.patch";
    std::ofstream(patch) << "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\n";
    // The file may grow to 4 blocks; the render needs far more.
    const std::string command = "sh -c 'trap \"\" XFSZ; ulimit -f 4; " + std::string(HOSTRUN) +
                                " " + patch + " --bundles " + HOST_TEST_BUNDLES + " -t 5 -o " +
                                dir + "/out.wav 2>" + dir + "/err'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(slurp(dir + "/err").find("hostrun: cannot write " + dir + "/out.wav"),
              std::string::npos);
}

// A full disk, a read-only folder, a full standard output and a temporary folder that
// takes no file each stop the runner with the system's reason and status 1, naming
// what failed: a render is never reported as written when it was not. The disk and
// the folder are small file systems where the machine allows them; else /dev/full
// stands for the full disk, and a folder without write permission for the read-only
// one (which root cannot be kept out of).
TEST_F(Runner, AFullDiskOrAReadOnlyTargetFailsTheRenderWithTheReason)
{
    const std::string patch = "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\n";
    const testsupport::SmallFileSystem fullDisk(16384), readOnlyDisk(16384, true);
    const std::string full = fullDisk.path(), readOnly = readOnlyDisk.path();
    std::string readOnlyReason = "Read-only file system";
    const bool mounted = fullDisk.mounted() && readOnlyDisk.mounted();
    if (!mounted)
    {
        ::symlink("/dev/full", (full + "/out.wav").c_str());
        ::symlink("/dev/full", (full + "/out.aiff").c_str());
        ::chmod(readOnly.c_str(), 0555);
        readOnlyReason = "Permission denied";
    }
    const std::string none = dir + "/none";
    struct Case
    {
        std::string options;
        std::string line;
        std::string environment = "";
    } cases[] = {
        {"-o " + full + "/out.wav", "cannot write " + full + "/out.wav: No space left on device"},
        {"-o " + readOnly + "/out.wav", "cannot write " + readOnly + "/out.wav: " + readOnlyReason},
        // What libsndfile writes says so in its own words.
        {"-o " + full + "/out.aiff",
         "cannot write " + full + "/out.aiff: System error : No space left on device."},
        // Standard output full: the render made aside cannot be copied out.
        {"-o - >/dev/full", "cannot write standard output: No space left on device"},
        // Nowhere to make it aside: the temporary folder is to blame.
        {"-o - >/dev/null",
         "cannot stage the render in " + none + " for standard output: No such file or directory",
         "TMPDIR=" + none + " "},
    };
    for (const Case& c : cases)
    {
        if (!mounted && readOnlyReason == "Permission denied" &&
            c.options.find(readOnly) != std::string::npos && ::geteuid() == 0)
            continue;
        const std::string file = dir + "/test.patch";
        std::ofstream(file) << patch;
        const std::string command = c.environment + HOSTRUN + " " + file + " --bundles " +
                                    HOST_TEST_BUNDLES + " -t 5 " + c.options + " 2>" + dir + "/err";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << c.options;
        const std::string err = slurp(dir + "/err");
        EXPECT_NE(err.find("hostrun: " + c.line + "\n"), std::string::npos)
            << c.options << " gave " << err;
        EXPECT_EQ(err.find("the patch produced"), std::string::npos) << err;
    }
}

// What goes to standard output and cannot be written there (a full disk, a closed
// descriptor) fails the run with the reason, whatever wrote it and on whichever thread.
TEST_F(Runner, AStandardOutputThatLosesWhatIsWrittenFailsTheRun)
{
    const std::string patch = dir + "/test.patch";
    std::ofstream(patch) << "object t hosttest~\nobject p print\nconnect t 1 p 0\n"
                            "send 0 t 1\nsend 0.001 t 2\n";
    const std::string run =
        std::string(HOSTRUN) + " " + patch + " --bundles " + HOST_TEST_BUNDLES + " -t 0.01";
    const std::string full = "No space left on device", closed = "Bad file descriptor";
    struct Case
    {
        std::string command;
        std::string reason;
    } cases[] = {
        {std::string(HOSTRUN) + " --help >/dev/full", full},
        {std::string(HOSTRUN) + " --taals >/dev/full", full},
        {run + " --print-patch >&-", closed},
        {run + " >/dev/full", full},
        {run + " --threads 2 >/dev/full", full},
    };
    for (const Case& c : cases)
    {
        const int status = std::system((c.command + " 2>" + dir + "/err").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.command;
        const std::string err = slurp(dir + "/err");
        EXPECT_NE(err.find("hostrun: cannot write standard output: " + c.reason + "\n"),
                  std::string::npos)
            << c.command << " gave " << err;
    }
}

TEST_F(Runner, MalformedPatchesStopBeforeRendering)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string patch;
        const char* message;
    } cases[] = {
        {"object a hosttest~\nfrobnicate a\n", ":2: unknown directive frobnicate\n"},
        {"object a nosuch~\n", ":1: unknown class nosuch~\n"},
        {"\n\nconnect a 0 b 0\n", ":3: unknown object id a\n"},
        {"object a hosttest~\nsend x a gain 1\n", ":2: bad time x\n"},
        {"object a hosttest~\nconnect a zero a 0\n", ":2: bad number in connect\n"},
        {"object a hosttest~\nconnect a 5 a 0\n", ":2: object a has no outlet 5\n"},
        {"object a hosttest~\nobject a hosttest~\n", ":2: object id a is already used\n"},
        {"object a hosttest~\nmute 0 a 2\n", ":2: mute takes 1 or 0\n"},
        {"object a hosttest~\nsend 0 a \"open\n", ":2: unterminated quoted text\n"},
        {"object a hosttest~\nsend 0 a typed 1 2 s.wav\0junk\n"s,
         ":2: a NUL byte inside the word \"s.wav\"\n"},
        {"object a hosttest~\nsend 0 a \"two\0 words\"\n"s,
         ":2: a NUL byte inside the word \"two\"\n"},
        // 1e15 s is past any 64-bit sample number; 1e14 s is late but can be counted.
        {"object a hosttest~\nsend 1e14 a gain 1\nsend 1e15 a gain 1\n",
         ":3: time 1e15 is past the last sample a render can count\n"},
        {"object a hosttest~\nmute 1e300 a 1\n",
         ":2: time 1e300 is past the last sample a render can count\n"},
    };
    for (const Case& c : cases)
    {
        Outcome r = run(c.patch, "-t 0.01");
        EXPECT_EQ(r.status, 1) << c.patch;
        EXPECT_NE(r.err.find(dir + "/test.patch" + c.message), std::string::npos)
            << c.patch << " gave " << r.err;
    }
    // A missing patch file and a folder given as the patch are refused alike.
    for (const std::string& patch : {dir + "/none.patch", dir})
    {
        const std::string command = std::string(HOSTRUN) + " " + patch + " 2>" + dir + "/err";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << patch;
        const std::string reason =
            patch == dir ? ":0: a folder, not a patch file\n" : ":0: file missing or unreadable\n";
        EXPECT_EQ(slurp(dir + "/err"), patch + reason);
    }
}

// Every bad value is refused before anything is rendered, with the option, what it was
// given and what it takes.
TEST_F(Runner, CommandLinesAreCheckedBeforeRendering)
{
    const std::string patch = "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\n";
    struct Case
    {
        const char* options;
        int status;
        const char* message; // the whole of standard error
    } cases[] = {
        {"-r 0.4", 2, "hostrun: -r was given 0.4; it takes a whole number from 1000 to 768000\n"},
        {"-r 0.9", 2, "hostrun: -r was given 0.9; it takes a whole number from 1000 to 768000\n"},
        {"-r 768001", 2,
         "hostrun: -r was given 768001; it takes a whole number from 1000 to 768000\n"},
        {"-n 2147483647", 2,
         "hostrun: -n was given 2147483647; it takes a whole number from 1 to 32767\n"},
        {"-n 0", 2, "hostrun: -n was given 0; it takes a whole number from 1 to 32767\n"},
        {"-t 1e15", 2,
         "hostrun: -t was given 1e15; it takes a number of seconds from 0 to 2.08617e+14 at "
         "44100 Hz\n"},
        {"-t nan", 2, "hostrun: -t was given nan; it takes a number of seconds, 0 or more\n"},
        {"-t -1", 2, "hostrun: -t was given -1; it takes a number of seconds, 0 or more\n"},
        {"-o out.mp3", 2,
         "hostrun: -o was given out.mp3; it takes a file ending in .wav, .aif, .aiff or .flac, "
         "or - for standard output\n"},
        {"--seed 1.5", 2,
         "hostrun: --seed was given 1.5; it takes a whole number from 0 to 4294967295\n"},
        {"--threads 0", 2,
         "hostrun: --threads was given 0; it takes a whole number from 1 to 64\n"},
        {"-t 0 -r", 2,
         "hostrun: -r was given no RATE; it takes a whole number from 1000 to "
         "768000\n"},
        {"--frob", 2, "hostrun: unknown option --frob; hostrun --help lists the options\n"},
        {"--bundles /nonexistent", 2,
         "hostrun: --bundles was given /nonexistent; it takes a folder that exists\n"},
        {"--bundles /dev/null", 2,
         "hostrun: --bundles was given /dev/null; it takes a folder that exists\n"},
        {"other.patch", 2, "hostrun: two patches given, "},
        {"-t 0 -r 1000 -n 32767 --seed 4294967295", 0,
         "hostrun: no -o FILE given: the render is not written\n"
         "hostrun: the patch produced 1 console error\n"},
    };
    for (const Case& c : cases)
    {
        Outcome r = run(patch, c.options);
        EXPECT_EQ(r.status, c.status) << c.options;
        // A refused command line loads and renders nothing: its line is all there is.
        const std::string err = c.status == 2 ? r.err : r.err.substr(r.err.find("hostrun: "));
        if (std::string(c.message).back() == '\n')
            EXPECT_EQ(err, c.message) << c.options;
        else
            EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.options << " gave " << r.err;
    }
    const std::string none = std::string(HOSTRUN) + " -t 1 2>" + dir + "/err";
    EXPECT_EQ(WEXITSTATUS(std::system(none.c_str())), 2);
    EXPECT_EQ(slurp(dir + "/err"),
              "hostrun: no patch given; hostrun --help shows how to play one\n");
}

TEST_F(Runner, HelpPrintsTheWholeUsage)
{
    for (const char* option : {"--help", "-h"})
    {
        const std::string command = std::string(HOSTRUN) + " " + option + " >" + dir + "/out";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << option;
        const std::string out = slurp(dir + "/out");
        for (const char* part : {"usage: hostrun PATCH", "-o FILE", "(default 44100)", "--seed N",
                                 "--strict", "--taals", "connect ID OUTLET ID INLET",
                                 "mute TIME ID 1|0", "dac~ [CHANNEL...]", "sink~", "buffer~ NAME"})
            EXPECT_NE(out.find(part), std::string::npos) << option << " lacks " << part;
    }
}

TEST_F(Runner, ConsoleErrorsAreCountedAndFailAStrictRun)
{
    const std::string patch = "object t hosttest~\n"
                              "send 0 t typed 1 two x\n"
                              "send 0.001 t typed 1 two x\n";
    // The test module's set-up posts one error of its own.
    Outcome r = run(patch, "-t 0.01");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("hostrun: the patch produced 3 console errors\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(run(patch, "-t 0.01 --strict").status, 1);
    Outcome clean = run("object d dac~\nobject b vds~\nobject s sink~\nconnect b 0 d 0\n"
                        "connect b 1 s 0\nconnect b 2 s 0\nsend 0 b sffs 0 ::shruti_middle\n"
                        "send 0 b oofs 0 1\n",
                        "-t 0.01 --strict");
    EXPECT_EQ(clean.status, 0);
    EXPECT_NE(clean.err.find("hostrun: the patch produced 0 console errors\n"), std::string::npos)
        << clean.err;
}

TEST_F(Runner, TheFileTypeFollowsItsEnding)
{
    const std::string patch = "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\n"
                              "send 0 t gain 0.5\n";
    struct Case
    {
        const char* name;
        int format;
    } cases[] = {
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    };
    for (const Case& c : cases)
    {
        Outcome r = run(patch, std::string("-t 0.01 -r 48000 -o ") + dir + "/" + c.name);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        SF_INFO info{};
        SNDFILE* f = sf_open((dir + "/" + c.name).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.samplerate, 48000) << c.name;
        EXPECT_EQ(info.frames, 480) << c.name;
        float first = 0.0f;
        sf_readf_float(f, &first, 1);
        EXPECT_EQ(first, 0.5f) << c.name;
        sf_close(f);
    }
    // The float file carries no chunk of the time it was written.
    EXPECT_EQ(slurp(dir + "/out.wav").find("PEAK"), std::string::npos);
}

// A float WAV, written to a file or to standard output, reads in the common tools
// without a word of warning: sox, libsndfile and, where Debian's Python has them,
// its readers.
TEST_F(Runner, AFloatWavReadsWithoutAWarningInEveryReader)
{
    const std::string patch = "object t hosttest~\nobject d dac~ 1 2 3\nconnect t 0 d 1\n"
                              "send 0 t gain 0.5\n";
    ASSERT_EQ(run(patch, "-t 0.01 -o " + dir + "/file.wav").status, 0);
    ASSERT_EQ(run(patch, "-t 0.01 -o -").status, 0);
    std::ofstream(dir + "/piped.wav") << slurp(dir + "/out");
    const bool python =
        std::system("/usr/bin/python3 -c 'import scipy.io.wavfile, soundfile' 2>/dev/null") == 0;
    for (const char* name : {"file.wav", "piped.wav"})
    {
        const std::string file = dir + "/" + name;
        SF_INFO info{};
        SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << name;
        char log[4096] = "";
        sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
        sf_close(f);
        EXPECT_EQ(info.frames, 441) << name;
        EXPECT_EQ(std::string(log).find("***"), std::string::npos) << name << ": " << log;

        struct Reader
        {
            std::string command;
            std::string says; // all that it writes, warnings included
        } readers[] = {
            {"sox " + file + " -n stat 2>&1 | head -1", "Samples read:              1323\n"},
            {"/usr/bin/python3 -W error -c \"import scipy.io.wavfile as w; r = w.read('" + file +
                 "'); print(r[0], r[1].shape, r[1][0][1])\" 2>&1",
             "44100 (441, 3) 0.5\n"},
            {"/usr/bin/python3 -W error -c \"import soundfile; d, r = soundfile.read('" + file +
                 "'); print(r, d.shape)\" 2>&1",
             "44100 (441, 3)\n"},
        };
        for (const Reader& r : readers)
        {
            if (!python && r.command.rfind("/usr/bin/python3", 0) == 0)
                continue;
            std::system((r.command + " >" + dir + "/said").c_str());
            EXPECT_EQ(slurp(dir + "/said"), r.says) << r.command;
        }
    }
}

TEST_F(Runner, ADashWritesTheWavToStandardOutputAndPrintToStandardError)
{
    Outcome r = run("object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\nobject p print\n"
                    "connect t 1 p 0\nsend 0 t 3\n",
                    "-t 0.01 -o -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("RIFF", 0), 0u);
    EXPECT_NE(r.err.find("print: int 4\n"), std::string::npos) << r.err;
    int channels = 0;
    EXPECT_EQ(samples(channels, "out").size(), 441u);
}

// The seed reaches what the plug-ins seed their random sources with.
TEST_F(Runner, TheSeedIsTheOneGiven)
{
    Outcome r = run("object t hosttest~\nsend 0 t seed\n", "-t 0 --seed 4000000000");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("post: seed 4000000000\n"), std::string::npos) << r.err;
}

// Stopped by a signal while it writes, the runner finishes the file at the next vector:
// its header counts every frame rendered, as its line says, and the status is the
// shell's for the signal. SIGPIPE comes as it does under "hostrun ... | head": the
// reader of what the patch prints goes away.
TEST_F(Runner, ASignalEndsTheRenderWithAWholeFile)
{
    const std::string patch = dir + "/test.patch";
    {
        std::ofstream text(patch);
        text << "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\nobject p print\n"
                "connect t 1 p 0\nsend 0 t gain 0.5\n";
        for (int i = 1; i < 100000; ++i)
            text << "send " << i * 0.01 << " t 3\n";
    }
    struct Format
    {
        const char* name;
        off_t grown;    // bytes on disk once a few batches are written
        int frameBytes; // at least, on disk
    } formats[] = {{"out.wav", 200000, 4}, {"out.aiff", 200000, 3}, {"out.flac", 2000, 0}};
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        for (const Format& format : formats)
        {
            const std::string out = dir + "/" + format.name, err = dir + "/err";
            const std::string what = std::string(strsignal(signal)) + ", " + format.name;
            ::unlink(out.c_str());
            int prints[2];
            ASSERT_EQ(::pipe(prints), 0);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
            {
                const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, 2);
                ::dup2(signal == SIGPIPE ? prints[1] : ::open("/dev/null", O_WRONLY), 1);
                ::close(prints[0]);
                ::execl(HOSTRUN, HOSTRUN, patch.c_str(), "--bundles", HOST_TEST_BUNDLES, "-t",
                        "1000", "-o", out.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(prints[1]);
            struct stat st = {};
            for (int i = 0;
                 i < 2000 && (::stat(out.c_str(), &st) != 0 || st.st_size < format.grown); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Unread, the prints have filled the pipe by now.
            ::close(prints[0]);
            if (signal != SIGPIPE)
                ::kill(pid, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status)) << what;
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << what;

            const std::string text = slurp(err);
            const std::string::size_type at = text.find("hostrun: stopped at ");
            ASSERT_NE(at, std::string::npos) << what << ": " << text;
            double stopped = 0.0, held = 0.0;
            const std::string line = text.substr(at);
            const std::string pattern = "hostrun: stopped at %lf s; " + out + " holds %lf s";
            ASSERT_EQ(std::sscanf(line.c_str(), pattern.c_str(), &stopped, &held), 2) << line;
            EXPECT_EQ(held, stopped) << what;
            EXPECT_EQ(text.find("the patch produced"), std::string::npos) << text;

            SF_INFO info{};
            SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << what;
            EXPECT_GT(info.frames, 0) << what;
            EXPECT_NEAR(static_cast<double>(info.frames) / 44100.0, held, 0.05) << what;
            // The last frame the header counts is one the render wrote.
            float last = 0.0f;
            sf_seek(f, info.frames - 1, SEEK_SET);
            EXPECT_EQ(sf_readf_float(f, &last, 1), 1) << what;
            EXPECT_EQ(last, 0.5f) << what;
            sf_close(f);
            ASSERT_EQ(::stat(out.c_str(), &st), 0);
            EXPECT_GE(st.st_size, info.frames * format.frameBytes) << what;
        }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Memory that runs out ends the runner with one line and status 1, not an abort: while
// it plays (here a patch line of four million numbers in 100 MB of address space) and
// from its start, before main, when the code linked into it sets itself up. Below
// what the system needs to load it the loader refuses it (status 127). A sanitizer's
// runtime does not start in so little address space.
TEST_F(Runner, MemoryThatRunsOutEndsTheRunWithOneLine)
{
    const std::string patch = dir + "/test.patch";
    {
        std::ofstream out(patch);
        out << "object t hosttest~\nsend 0 t list";
        for (int i = 0; i < 4000000; ++i)
            out << " 1";
        out << "\n";
    }
    const auto run_within = [&](int kilobytes, const std::string& arguments)
    {
        const std::string command = "sh -c 'ulimit -v " + std::to_string(kilobytes) + "; " +
                                    HOSTRUN + " " + arguments + " >/dev/null 2>" + dir + "/err'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    EXPECT_EQ(run_within(100000, patch + " --bundles " + HOST_TEST_BUNDLES + " -t 0.01"), 1);
    EXPECT_EQ(slurp(dir + "/err"), "hostrun: not enough memory to go on\n");
    // Just above what loading the runner and starting the C++ runtime take, the runner's
    // own set-up runs out first: from the first limit that ends politely on, every one
    // either ends politely or runs. Below it the system cannot start the process at all,
    // in the ways the loader and the runtime have (status 127, or an abort within a few
    // pages of the limit), which no program's code sees.
    int polite = 0;
    for (int kilobytes = 6000; kilobytes <= 20000; kilobytes += 16)
    {
        const int status = run_within(kilobytes, "--help");
        if (status == 1)
        {
            ++polite;
            EXPECT_EQ(slurp(dir + "/err"), "hostrun: not enough memory to go on\n");
        }
        else if (polite > 0)
        {
            EXPECT_EQ(status, 0) << kilobytes << " kB";
        }
        if (status == 0)
            break;
    }
    EXPECT_GT(polite, 0);
}
#endif

namespace
{

// Whether process pid catches signal, from the mask of caught signals the kernel shows.
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 7, "SigCgt:") == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

} // namespace

// The first signal asks for a stop and gives the default back; a second ends the
// runner at once even where it cannot reach its next vector: here it waits to open a
// named pipe that no one reads.
TEST_F(Runner, ASecondSignalEndsTheRunnerAtOnce)
{
    const std::string patch = dir + "/test.patch", pipe = dir + "/out.wav";
    std::ofstream(patch) << "object t hosttest~\nobject d dac~ 1\nconnect t 0 d 0\n";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const int fd = ::open("/dev/null", O_WRONLY);
        ::dup2(fd, 2);
        ::execl(HOSTRUN, HOSTRUN, patch.c_str(), "--bundles", HOST_TEST_BUNDLES, "-t", "1", "-o",
                pipe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool caught = false;
    for (int i = 0; i < 2000 && !(caught = catches(pid, SIGTERM)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(caught);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 2000 && catches(pid, SIGTERM); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(catches(pid, SIGTERM));
    EXPECT_FALSE(catches(pid, SIGINT));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the first signal ended it";
    ::kill(pid, SIGTERM);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A plug-in that its own rule keeps silent for want of a connection is named, with
// the ports it cannot do without; one with those connected plays and is not named.
TEST_F(Runner, ASignalObjectSilentForWantOfAConnectionIsNamedWithWhatItLacks)
{
    struct Case
    {
        const char* patch;
        const char* line; // null: no such line
    } cases[] = {
        {"object t vd~\nconnect t 0 s 0\nconnect t 1 s 0\n",
         "hostrun: vd~ t: outlets 2 and 3 are not connected: it plays nothing\n"},
        {"object t vds~\nconnect t 0 s 0\n",
         "hostrun: vds~ t: outlets 1 and 2 are not connected: it plays nothing\n"},
        {"object t vds~\nconnect t 0 s 0\nconnect t 1 s 0\nconnect t 2 s 0\n", nullptr},
        {"object k rk~\nconnect k 1 s 0\n",
         "hostrun: rk~ k: outlet 0 is not connected: it plays nothing\n"},
        {"object m vdm~\nobject f hosttest~\nconnect f 0 m 1\n",
         "hostrun: vdm~ m: inlets 0, 2 and 3 are not connected: it plays nothing\n"},
        // Its second input may stay open.
        {"object h hwn~\nconnect h 0 s 0\nconnect h 1 s 0\n",
         "hostrun: hwn~ h: inlets 0 and 2 and outlets 2 and 3 are not connected: it plays "
         "nothing\n"},
        {"object h hwn~\nobject f hosttest~\nconnect f 0 h 0\nconnect f 0 h 2\n"
         "connect h 0 s 0\nconnect h 1 s 0\nconnect h 2 s 0\nconnect h 3 s 0\n",
         nullptr},
        {"object z zb~\n", "hostrun: zb~ z: outlet 0 is not connected: it plays nothing\n"},
        // Nothing to say of objects that play nothing in any case.
        {"object d dac~\n", nullptr},
    };
    for (const Case& c : cases)
    {
        Outcome r = run(std::string("object s sink~\n") + c.patch, "-t 0.01");
        ASSERT_EQ(r.status, 0) << c.patch << r.err;
        if (c.line)
            EXPECT_NE(r.err.find(c.line), std::string::npos) << c.patch << " gave " << r.err;
        else
            EXPECT_EQ(r.err.find("not connected"), std::string::npos) << c.patch << r.err;
        // Asking the object what it lacks leaves no line of its own.
        EXPECT_EQ(r.err.find("post: dsp"), r.err.rfind("post: dsp")) << r.err;
    }
}

// A render of nothing but zeros says so, naming the objects that stayed silent with
// why, where they tell; with --strict it fails. A render that sounds, one of no
// samples and a patch without dac~ say nothing of it.
TEST_F(Runner, ASilentRenderIsNamedWithTheObjectsThatStayedSilent)
{
    const std::string sounds = "object t hosttest~\nconnect t 0 d 0\nsend 0 t gain 0.5\n";
    struct Case
    {
        std::string patch;
        std::vector<std::string> lines; // after "the render is silent"; none: not silent
        std::string options = "-t 0.01";
    } cases[] = {
        {"object k rk~\nconnect k 0 d 0\nconnect k 1 s 0\n",
         {"rk~ k stayed silent: bypassed, no taal"}},
        {"object k rk~\nconnect k 0 d 0\nconnect k 1 s 0\nsend 0 k b 0\nsend 0 k sf 0\n"
         "send 0 k st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB\n",
         {"rk~ k stayed silent: level 0"}},
        // What sounds but reaches no dac~ is not named; what stops it is.
        {"object t hosttest~\nobject h hwn~\nconnect t 0 h 0\nconnect t 0 h 2\n"
         "send 0 t gain 1\nconnect h 0 d 0\nconnect h 1 s 0\nconnect h 2 s 0\n"
         "connect h 3 s 0\n",
         {"hwn~ h stayed silent: blank"}},
        {"object m vdm~\nobject t hosttest~\nsend 0 t gain 1\nconnect t 0 m 0\n"
         "connect t 0 m 1\nconnect t 0 m 2\nconnect t 0 m 3\nconnect m 0 d 0\n",
         {"vdm~ m stayed silent: master off, master fader 0, no track on"}},
        {"object m vdm~\nobject t hosttest~\nsend 0 t gain 1\nconnect t 0 m 0\n"
         "connect t 0 m 1\nconnect t 0 m 2\nconnect t 0 m 3\nconnect m 0 d 0\n"
         "send 0 m on 6 1\nsend 0 m fader 6 1\nsend 0 m on 0 1\n",
         {"vdm~ m stayed silent: fader 0 on every track that is on"}},
        {"object v vd~\nconnect v 0 d 0\nconnect v 1 s 0\nconnect v 2 s 0\nconnect v 3 s 0\n"
         "send 0 v b 1\n",
         {"vd~ v stayed silent: bypassed, no string on"}},
        {"object v vds~\nconnect v 0 d 0\nconnect v 1 s 0\nconnect v 2 s 0\n"
         "send 0 v oofs 0 1\n",
         {"vds~ v stayed silent: no sound on the strings that are on"}},
        {"object z zb~\nconnect z 0 d 0\n", {"zb~ z stayed silent: stopped"}},
        // An object that does not say why, one the host mutes, one left unconnected.
        {"object t hosttest~\nconnect t 0 d 0\nsend 0 t gain 0\nobject b vds~\nconnect b 0 d 0\n"
         "connect b 1 s 0\nconnect b 2 s 0\nsend 0 b sffs 0 ::shruti_middle\n"
         "send 0 b oofs 0 1\nmute 0 b 1\nobject v vd~\n",
         {"hosttest~ t stayed silent", "vds~ b stayed silent: muted",
          "vd~ v stayed silent: outlets 0, 1, 2 and 3 are not connected, no string on"}},
        {sounds, {}},
        {sounds + "send 0 t gain 0\n", {}, "-t 0"},
        {"object t hosttest~\nconnect t 0 s 0\n", {}},
    };
    for (const Case& c : cases)
        for (const char* strict : {"", " --strict"})
        {
            const bool silent = !c.lines.empty();
            // The test module posts an error of its own, which fails a strict run anyway.
            if (*strict && !silent)
                continue;
            const bool dac = c.patch.find("connect t 0 s 0") == std::string::npos;
            Outcome r =
                run(std::string(dac ? "object d dac~\n" : "") + "object s sink~\n" + c.patch,
                    c.options + strict);
            EXPECT_EQ(r.status, *strict ? 1 : 0) << c.patch << strict << r.err;
            std::string want = "hostrun: the render is silent\n";
            for (const std::string& line : c.lines)
                want += "hostrun: " + line + "\n";
            want += "hostrun: the patch produced";
            if (silent)
                EXPECT_NE(r.err.find(want), std::string::npos) << c.patch << " gave " << r.err;
            else
                EXPECT_EQ(r.err.find("silent"), std::string::npos) << c.patch << r.err;
        }
}

// A status outlet, which carries a value in its first sample, wired to a dac~ is named;
// into a sink~, and a sound outlet into a dac~, it is not.
TEST_F(Runner, AStatusOutletIntoADacIsNamed)
{
    struct Case
    {
        const char* patch;
        const char* line; // null: no such line
    } cases[] = {
        {"object r rk~\nconnect r 0 d 0\nconnect r 1 d 1\n",
         "hostrun: rk~ r: outlet 1 is its status, not sound\n"},
        {"object v vds~\nconnect v 0 d 0\nconnect v 1 d 1\nconnect v 2 d 1\n",
         "hostrun: vds~ v: outlet 2 is its status, not sound\n"},
        {"object r rk~\nconnect r 0 d 0\nconnect r 1 s 0\n", nullptr},
    };
    for (const Case& c : cases)
    {
        Outcome r = run(std::string("object s sink~\nobject d dac~ 1 2\n") + c.patch, "-t 0.01");
        ASSERT_EQ(r.status, 0) << c.patch << r.err;
        if (c.line)
            EXPECT_NE(r.err.find(c.line), std::string::npos) << c.patch << " gave " << r.err;
        else
            EXPECT_EQ(r.err.find("its status"), std::string::npos) << c.patch << r.err;
    }
}

TEST_F(Runner, ARenderBeyondFullScaleSaysSoAndFailsAStrictRun)
{
    const std::string patch = "object t hosttest~\nobject d dac~ 1 2\nconnect t 0 d 0\n";
    struct Case
    {
        const char* gain;
        const char* options;
        int status;
        const char* line; // null: no such line
    } cases[] = {
        // Counted whether or not a file is written, on every channel.
        {"1.5", "", 0, "hostrun: 441 samples beyond full scale, peak +3.5 dBFS\n"},
        {"-2", " -o out.flac", 0, "hostrun: 441 samples beyond full scale, peak +6.0 dBFS\n"},
        {"1", "", 0, nullptr}, // full scale itself is within it
    };
    for (const Case& c : cases)
    {
        std::string options = std::string("-t 0.01") + c.options;
        if (options.find("-o ") != std::string::npos)
            options.replace(options.find("-o ") + 3, 0, dir + "/");
        Outcome r = run(patch + "send 0 t gain " + c.gain + "\n", options);
        EXPECT_EQ(r.status, c.status) << c.gain << c.options << r.err;
        if (c.line)
            EXPECT_NE(r.err.find(std::string(c.line) + "hostrun: the patch produced"),
                      std::string::npos)
                << c.gain << c.options << " gave " << r.err;
        else
            EXPECT_EQ(r.err.find("beyond full scale"), std::string::npos) << r.err;
    }
    // A shruti box played too loud, which posts no console error of its own.
    const std::string loud = "object b vds~\nobject d dac~ 1 2\nobject s sink~\n"
                             "connect b 0 d 0\nconnect b 1 d 1\nconnect b 2 s 0\n"
                             "send 0 b sffs 0 ::shruti_middle\n"
                             "send 0 b oofs 0 1\nsend 0 b ffa 16\n";
    for (const char* options : {"-t 0.5", "-t 0.5 --strict"})
    {
        Outcome r = run(loud, options);
        EXPECT_EQ(r.status, std::string(options).find("strict") == std::string::npos ? 0 : 1)
            << options << r.err;
        EXPECT_NE(r.err.find(" samples beyond full scale, peak +"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("hostrun: the patch produced 0 console errors\n"), std::string::npos)
            << r.err;
    }
}

// A relative sound-file path is looked for beside the patch first, then in the
// current folder; a file missing from both gives both its lines as errors.
TEST_F(Runner, SoundFilesAreLookedForBesideThePatchThenInTheCurrentFolder)
{
    const std::string patches = dir + "/patches", here = dir + "/here";
    ASSERT_EQ(::mkdir(patches.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
    const auto tone = [](int, int f) { return 0.25f * static_cast<float>(f % 2); };
    ASSERT_TRUE(testsupport::writeWave(patches + "/both.wav", 400, 1, tone));
    std::ofstream(here + "/both.wav") << "not a sound"; // would be refused if chosen
    ASSERT_TRUE(testsupport::writeWave(here + "/here.wav", 400, 1, tone));
    std::ofstream(patches + "/p.patch") << "object v vd~\n"
                                           "send 0 v sffs 0 both.wav\n"
                                           "send 0 v sffs 1 here.wav\n"
                                           "send 0 v sffs 2 none.wav\n";
    const std::string command =
        "cd " + here + " && " + HOSTRUN + " ../patches/p.patch -t 0.01 2>" + dir + "/err";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    const std::string err = slurp(dir + "/err");
    EXPECT_EQ(err.find("both.wav"), std::string::npos) << err;
    EXPECT_EQ(err.find("here.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("error: Error while reading none.wav\n"
                       "error: Error:No such file or directory\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("hostrun: the patch produced 2 console errors\n"), std::string::npos) << err;
}

// Every line of the listing can be pasted after "send 0 ID": each st names its taal
// and each spg selects one of its phrases, without a console error.
TEST_F(Runner, TheTaalListingGivesArgumentsThatSelectEveryTaalAndPhrase)
{
    const std::string listing = std::string(HOSTRUN) + " --taals >" + dir + "/taals";
    ASSERT_EQ(WEXITSTATUS(std::system(listing.c_str())), 0);
    std::istringstream lines(slurp(dir + "/taals"));
    std::string patch = "object k rk~\nobject s sink~\nconnect k 0 s 0\nconnect k 1 s 0\n"
                        "object p print\nconnect k 5 p 0\n";
    int taals = 0, programs = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("  st ", 0) == 0 || line.rfind("  spg ", 0) == 0)
        {
            programs += line.rfind("  spg ", 0) == 0;
            patch += "send 0 k" + line.substr(1) + "\n";
        }
        else
        {
            ++taals;
            EXPECT_NE(line.find(": "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(taals, 20);
    Outcome r = run(patch, "-t 0.01 --strict");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("error: "), std::string::npos) << r.err;
    // The first taal listed and its first program, as rk~ reports them.
    EXPECT_EQ(r.out.rfind("print: taal Hindustani-Adachautaal-Theka ", 0), 0u) << r.out;
    EXPECT_GE(programs, taals);
}
