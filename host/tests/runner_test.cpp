#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

    std::vector<float> samples(int& channels)
    {
        SF_INFO info{};
        SNDFILE* f = sf_open((dir + "/out.wav").c_str(), SFM_READ, &info);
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

TEST_F(Runner, MalformedPatchesStopBeforeRendering)
{
    struct Case
    {
        const char* patch;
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
    };
    for (const Case& c : cases)
    {
        Outcome r = run(c.patch, "-t 0.01");
        EXPECT_EQ(r.status, 1) << c.patch;
        EXPECT_NE(r.err.find(dir + "/test.patch" + c.message), std::string::npos)
            << c.patch << " gave " << r.err;
    }
    const std::string missing = std::string(HOSTRUN) + " " + dir + "/none.patch 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
}
