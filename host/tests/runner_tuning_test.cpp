// The tuning messages of vd~, vds~ and rk~ take 16-bit whole numbers: a value beyond
// them is refused by name and changes nothing, and sums of in-range values beyond
// them are held at the end of the range rather than wrapped round to another pitch.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace
{

using testsupport::slurp;

struct Render
{
    int status;
    std::string err;
    std::vector<float> samples;
};

// A vd~ string on Pa into dac~ 1, with the sends given; two seconds.
Render drone(testsupport::TempFolder& dir, const std::string& sends)
{
    std::ofstream(dir.file("drone.patch"))
        << "object v vd~\nobject d dac~ 1\nobject s sink~\nconnect v 0 d 0\nconnect v 1 s 0\n"
           "connect v 2 s 0\nconnect v 3 s 0\nsend 0 v sffs 0 ::tampura_pa\nsend 0 v oofs 0 1\n"
        << sends;
    const std::string command = std::string(HOSTRUN) + " " + dir.file("drone.patch") +
                                " -t 2 --seed 3 -o " + dir.file("out.wav") + " 2>" +
                                dir.file("err");
    Render r{WEXITSTATUS(std::system(command.c_str())), slurp(dir.file("err")), {}};
    SF_INFO info{};
    if (SNDFILE* f = sf_open(dir.file("out.wav").c_str(), SFM_READ, &info))
    {
        r.samples.resize(static_cast<std::size_t>(info.frames));
        sf_readf_float(f, r.samples.data(), info.frames);
        sf_close(f);
    }
    return r;
}

} // namespace

TEST(RunnerTuning, EveryTuningMessageTakesSixteenBitsAndRefusesBeyond)
{
    const char* const messages[] = {"nsfs 0", "ncfs 0", "ntfs 0", "nsfg", "ncfg",
                                    "ntfg",   "nsfgt",  "ncfgt",  "ntfgt"};
    std::string patch;
    for (const char* object : {"vd~", "vds~", "rk~"})
    {
        patch += std::string("object ") + object + " " + object + "\n";
        for (const char* m : messages)
            for (const char* v : {"32767", "-32768", "32768", "-32769", "65548"})
                patch += std::string("send 0 ") + object + " " + m + " " + v + "\n";
    }
    testsupport::TempFolder dir;
    std::ofstream(dir.file("test.patch")) << patch;
    const std::string command =
        std::string(HOSTRUN) + " " + dir.file("test.patch") + " -t 0 2>" + dir.file("err");
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    const std::string err = slurp(dir.file("err"));
    for (const char* object : {"vd~", "vds~", "rk~"})
        for (const char* m : messages)
        {
            const std::string name = std::string(m).substr(0, std::string(m).find(' '));
            const std::string head = std::string("error: ") + object + ": " + name + ": tuning ";
            for (const char* v : {"32768", "-32769", "65548"})
                EXPECT_NE(err.find(head + v + " is outside -32768 to 32767\n"), std::string::npos)
                    << object << " " << m << " " << v;
            for (const char* v : {"32767 ", "-32768 "})
                EXPECT_EQ(err.find(head + v), std::string::npos) << object << " " << m << " " << v;
        }
    EXPECT_NE(err.find("the patch produced 81 console errors"), std::string::npos) << err;
}

TEST(RunnerTuning, ARefusedValueChangesNothingAndSumsHoldAtTheEnd)
{
    testsupport::TempFolder dir;
    const Render plain = drone(dir, "");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // 65548 is 12 in 16 bits: it would play the octave above.
    const Render refused = drone(dir, "send 0 v nsfg 65548\n");
    EXPECT_EQ(refused.samples, plain.samples);

    // Each in range, their sum is not: held at 32767 it plays as 32767 alone does (for
    // semitones a pitch beyond any ratio, the string silent), where the sum wrapped
    // round to -2 played a little lower than the plain string.
    for (const std::string m : {"nsfg", "ntfg"})
    {
        const Render end = drone(dir, "send 0 v " + m + " 32767\n");
        const Render held = drone(dir, "send 0 v " + m + " 32767\nsend 0 v " + m + "t 32767\n");
        ASSERT_EQ(held.status, 0) << held.err;
        ASSERT_EQ(held.samples.size(), plain.samples.size());
        EXPECT_EQ(held.samples, end.samples) << m;
        EXPECT_NE(held.samples, plain.samples) << m;
    }
    EXPECT_EQ(drone(dir, "send 0 v nsfg 32767\n").samples,
              std::vector<float>(plain.samples.size(), 0.0f));
}
