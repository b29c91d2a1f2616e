// The demo's mix has headroom and balance whatever the seed: its peak stays at or
// below -1 dBFS, the tabla sounds within 3 LU of the tampura and the shruti box within
// 6 LU of it, each instrument's loudness measured as ITU-R BS.1770 does on a render of
// the demo with the others muted.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include <testsupport/TempFolder.h>

namespace
{

constexpr double kPi = 3.14159265358979323846;

using testsupport::slurp;

struct Stereo
{
    double rate = 0.0;
    std::vector<double> left, right;
};

Stereo readWav(const std::string& path)
{
    Stereo s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr || info.channels != 2)
    {
        if (f != nullptr)
            sf_close(f);
        return s;
    }
    std::vector<double> frames(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_double(f, frames.data(), info.frames);
    sf_close(f);
    s.rate = info.samplerate;
    for (std::size_t i = 0; i < frames.size(); i += 2)
    {
        s.left.push_back(frames[i]);
        s.right.push_back(frames[i + 1]);
    }
    return s;
}

// A biquad in direct form I.
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting at any rate: the head's high shelf (+4 dB above about 1.7 kHz)
// and the revised low-frequency B-curve's high pass (about 38 Hz), from their analog
// prototypes by the bilinear transform.
std::vector<double> kWeighted(const std::vector<double>& x, double rate)
{
    double k = std::tan(kPi * 1681.974450955533 / rate);
    const double q1 = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0),
                 vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q1 + k * k;
    Biquad shelf{(vh + vb * k / q1 + k * k) / a0, 2.0 * (k * k - vh) / a0,
                 (vh - vb * k / q1 + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                 (1.0 - k / q1 + k * k) / a0};
    k = std::tan(kPi * 38.13547087602444 / rate);
    const double q2 = 0.5003270373238773;
    a0 = 1.0 + k / q2 + k * k;
    Biquad high{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q2 + k * k) / a0};
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = high.process(shelf.process(x[i]));
    return y;
}

// Integrated loudness (LUFS): 400 ms blocks every 100 ms, gated at -70 LUFS and then
// 10 LU below the loudness of the blocks that passed.
double loudness(const Stereo& s)
{
    const std::vector<double> l = kWeighted(s.left, s.rate), r = kWeighted(s.right, s.rate);
    const std::size_t block = static_cast<std::size_t>(0.4 * s.rate),
                      hop = static_cast<std::size_t>(0.1 * s.rate);
    std::vector<double> power;
    for (std::size_t start = 0; start + block <= l.size(); start += hop)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i)
            sum += l[i] * l[i] + r[i] * r[i];
        power.push_back(sum / block);
    }
    auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(std::max(p, 1e-30)); };
    auto gatedMean = [&](double gate)
    {
        double sum = 0.0;
        std::size_t n = 0;
        for (double p : power)
            if (lufs(p) > gate)
            {
                sum += p;
                ++n;
            }
        return n == 0 ? 0.0 : sum / n;
    };
    return lufs(gatedMean(lufs(gatedMean(-70.0)) - 10.0));
}

double peak(const Stereo& s)
{
    double m = 0.0;
    for (const std::vector<double>* c : {&s.left, &s.right})
        for (double v : *c)
            m = std::max(m, std::fabs(v));
    return m;
}

// The meter itself: a 1 kHz sine of amplitude 0.1 in both channels reads -20 LUFS
// (the K-weighting's gain there is what the -0.691 takes back), and 5 s of silence
// after 5 s of it are gated out rather than averaged in: only the three blocks that
// straddle the end, at 3/4, 1/2 and 1/4 of its power, lower it (to 48.5/50 of it).
TEST(DemoLevels, TheMeterReadsASineAsTheStandardDoes)
{
    const double rate = 44100.0;
    for (const auto& [silentSeconds, lufs] : {std::pair{0.0, -20.0}, {5.0, -20.132}})
    {
        Stereo s;
        s.rate = rate;
        for (std::size_t i = 0; i < static_cast<std::size_t>((5.0 + silentSeconds) * rate); ++i)
        {
            const double v = i < 5 * rate ? 0.1 * std::sin(2.0 * kPi * 1000.0 * i / rate) : 0.0;
            s.left.push_back(v);
            s.right.push_back(v);
        }
        EXPECT_NEAR(loudness(s), lufs, 0.02) << silentSeconds << " s of silence after";
    }
}

// The demo as `make demo` renders it, with the named objects muted.
const char* const kMutes[] = {
    "",                                                                             // the whole mix
    "mute 0 shruti 1\nmute 0 tabla 1\nmute 0 clicks 1\n",                           // the tampura
    "mute 0 tampura 1\nmute 0 tampura_right 1\nmute 0 tabla 1\nmute 0 clicks 1\n",  // shruti
    "mute 0 tampura 1\nmute 0 tampura_right 1\nmute 0 shruti 1\nmute 0 clicks 1\n", // tabla
};

TEST(DemoLevels, PeakBelowMinus1dBFSAndTheInstrumentsBalancedOverSeeds1To8)
{
    testsupport::TempFolder folder;
    const std::string demo = slurp(std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.patch");
    for (int m = 0; m < 4; ++m)
        std::ofstream(folder.file("demo" + std::to_string(m) + ".patch")) << demo << kMutes[m];
    auto wav = [&](int seed, int m)
    { return folder.file(std::to_string(seed) + "_" + std::to_string(m) + ".wav"); };
    std::vector<std::thread> renders;
    std::vector<int> status(8 * 4, -1);
    for (int seed = 1; seed <= 8; ++seed)
        renders.emplace_back(
            [&, seed]
            {
                for (int m = 0; m < 4; ++m)
                {
                    const std::string command = std::string(HOSTRUN) + " " +
                                                folder.file("demo" + std::to_string(m) + ".patch") +
                                                " -t 30 --seed " + std::to_string(seed) + " -o " +
                                                wav(seed, m) + " >/dev/null 2>&1";
                    status[(seed - 1) * 4 + m] = WEXITSTATUS(std::system(command.c_str()));
                }
            });
    for (std::thread& t : renders)
        t.join();
    for (int seed = 1; seed <= 8; ++seed)
    {
        for (int m = 0; m < 4; ++m)
            ASSERT_EQ(status[(seed - 1) * 4 + m], 0) << "seed " << seed << ", render " << m;
        const Stereo mix = readWav(wav(seed, 0));
        ASSERT_FALSE(mix.left.empty()) << seed;
        const double peakDb = 20.0 * std::log10(peak(mix));
        EXPECT_LE(peakDb, -1.0) << "seed " << seed << ": " << peakDb << " dBFS";
        const double tampura = loudness(readWav(wav(seed, 1))),
                     shruti = loudness(readWav(wav(seed, 2))),
                     tabla = loudness(readWav(wav(seed, 3)));
        EXPECT_LE(std::fabs(tabla - tampura), 3.0)
            << "seed " << seed << ": tabla " << tabla << ", tampura " << tampura << " LUFS";
        EXPECT_LE(std::fabs(shruti - tampura), 6.0)
            << "seed " << seed << ": shruti " << shruti << ", tampura " << tampura << " LUFS";
    }
}

} // namespace
