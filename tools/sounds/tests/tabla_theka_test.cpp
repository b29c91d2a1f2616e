// rk~ plays the teentaal theka of its catalogue as a player does, measured on a render
// of rk~ alone at 80 beats a minute: the beats of a cycle differ in level, the sam is
// its loudest dha, a bol that comes again sounds from another take, and the boom of a
// dha left ringing through the khali holds its pitch.
#include <gtest/gtest.h>
#include <testsupport/TempFolder.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SoundAnalysis.h"

namespace
{

using namespace soundtest;

constexpr int kBeats = 16;
constexpr std::size_t kBeatLength = 44100 * 60 / 80;

struct Theka
{
    std::vector<double> samples;
    std::vector<std::string> labels; // of the beats, as rk~ reports them
};

Theka teentaalAt80()
{
    const testsupport::TempFolder folder;
    std::ofstream(folder.file("theka.patch"))
        << "object tabla rk~\n"
           "object status sink~\n"
           "object beats print tabla\n"
           "object out dac~ 1 2\n"
           "connect tabla 0 out 0\n"
           "connect tabla 1 status 0\n"
           "connect tabla 4 beats 0\n"
           "send 0 tabla sb 80\n"
           "send 0 tabla st EIGJGOGEHFHDHEGBGOGJCNFEGFGFGOHEGBGBGMCNFEGIGFGLGB\n"
           "send 0 tabla b 0\n";
    const std::string command = std::string(HOSTRUN) + " " + folder.file("theka.patch") +
                                " -t 25 --seed 1 -o " + folder.file("theka.wav") + " >" +
                                folder.file("beats.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Theka theka;
    const LoadedSound render = loadWav(folder.file("theka.wav"));
    if (!render.channels.empty())
        theka.samples = render.channels[0];
    std::istringstream lines(testsupport::slurp(folder.file("beats.txt")));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string who, beat, label;
        int n = 0;
        if (words >> who >> beat >> n >> label && who == "tabla:" && beat == "beat")
            theka.labels.push_back(label);
    }
    return theka;
}

TEST(TablaTheka, TeentaalBreathesAsAPlayerPlaysIt)
{
    const Theka theka = teentaalAt80();
    ASSERT_GE(theka.samples.size(), 2 * kBeats * kBeatLength);
    ASSERT_GE(theka.labels.size(), 2u * kBeats);
    EXPECT_EQ(theka.labels[0], "dha");

    // The second cycle, with the first ringing into it.
    const std::size_t cycle = kBeats * kBeatLength;
    auto start = [&](int beat) { return cycle + beat * kBeatLength; };
    auto label = [&](int beat) { return theka.labels[kBeats + beat]; };

    std::vector<double> level;
    for (int b = 0; b < kBeats; ++b)
        level.push_back(peakDb(theka.samples, start(b), kBeatLength));
    EXPECT_GE(*std::max_element(level.begin(), level.end()) -
                  *std::min_element(level.begin(), level.end()),
              3.0)
        << "dB between the beats' peaks";
    for (int b = 1; b < kBeats; ++b)
    {
        if (label(b) == "dha")
        {
            EXPECT_GE(level[0], level[b] - 0.5) << "the sam against the dha of beat " << b + 1;
        }
    }

    // A bol of both drums starts each voice afresh, so that two beats of one take and
    // one strength would begin with the same samples, whatever their gains.
    std::map<std::string, std::vector<int>> beatsOf;
    for (int b = 0; b < kBeats; ++b)
        beatsOf[label(b)].push_back(b);
    ASSERT_GE(beatsOf["dhin"].size(), 2u);
    double unlike = 1.0;
    for (int a : beatsOf["dhin"])
        for (int b : beatsOf["dhin"])
        {
            const auto first = theka.samples.begin() + start(a),
                       second = theka.samples.begin() + start(b);
            unlike =
                std::min(unlike, correlation({first, first + 22050}, {second, second + 22050}));
        }
    EXPECT_LT(unlike, 0.99) << "the dhin of a cycle from one take";

    // Through the khali the right hand plays alone, and the boom of the dha before it
    // rings on: at 1 s no more than 10 cents above its pitch at 50 ms.
    for (int b = 0; b + 1 < kBeats; ++b)
        if (label(b) == "dha" && label(b + 1) == "tin")
        {
            const double bayanSa = 261.6256 * 3.0 / 8.0;
            const double early = pitchOf(theka.samples, 44100.0, start(b) + 2205 - 2048, 4096,
                                         bayanSa, 1),
                         late = pitchOf(theka.samples, 44100.0, start(b) + 44100 - 2048, 4096,
                                        bayanSa, 1);
            EXPECT_LE(cents(late, early), 10.0) << "beat " << b + 1;
        }
}

} // namespace
