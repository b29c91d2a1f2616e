// The tabla strokes keep the character of the drums they model: the right drum's open
// strokes ring on harmonics of its tuned Sa without beating, its closed strokes are
// choked at once, the left drum's boom glides with the heel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "SoundAnalysis.h"

namespace
{

using namespace soundtest;

constexpr double kSa = 261.6256;

std::vector<double> stroke(const std::string& name)
{
    const LoadedSound s = loadSound(std::string(TABLA_SOUNDS_DIR) + "/" + name + ".spcmi");
    EXPECT_EQ(s.rate, 44100.0) << name;
    EXPECT_EQ(s.channels.size(), 1u) << name;
    return s.mono();
}

TEST(TablaStrokes, OpenRightDrumStrokesRingOnHarmonicsOfSa)
{
    const struct
    {
        const char* name;
        long lowest, highest; // the strongest partial's harmonic: where the finger strikes
                              // and where another rests decide which mode leads
    } cases[] = {{"tabla_tun", 1, 1}, {"tabla_tin", 2, 2}, {"tabla_na", 3, 5}};
    for (const auto& c : cases)
    {
        const std::vector<double> s = stroke(c.name);
        const std::vector<Peak> peaks =
            spectralPeaks(spectrum(s, 0, 44100, 65536), 44100.0, 100.0, 8000.0);
        ASSERT_GE(peaks.size(), 5u) << c.name;
        for (int i = 0; i < 5; ++i)
        {
            const double k = std::max(1.0, std::round(peaks[i].hz / kSa));
            EXPECT_LE(std::fabs(cents(peaks[i].hz, k * kSa)), 20.0)
                << c.name << ": partial " << i << " at " << peaks[i].hz << " Hz";
        }
        EXPECT_GE(std::lround(peaks[0].hz / kSa), c.lowest) << c.name;
        EXPECT_LE(std::lround(peaks[0].hz / kSa), c.highest) << c.name;
    }
}

// Each harmonic group of an open stroke rings as one mode: its level, less the straight
// line of its decay, never dips by 6 dB between 30 ms and 0.5 s, as groups of lines a
// few hertz apart would when they beat.
TEST(TablaStrokes, OpenStrokesHarmonicGroupsDoNotBeat)
{
    for (const char* name : {"tabla_na", "tabla_tin", "tabla_tun"})
    {
        const std::vector<double> s = stroke(name);
        std::vector<std::vector<double>> levels(5); // every 5 ms, from 30 ms
        for (std::size_t start = 1323; start + 2048 <= 22050; start += 220)
        {
            const std::vector<double> m = spectrum(s, start, 2048, 8192);
            for (int k = 1; k <= 5; ++k)
                levels[k - 1].push_back(levelNear(m, 44100.0, k * kSa, 25.0));
        }
        double loudest = -300.0;
        for (const std::vector<double>& l : levels)
            loudest = std::max(loudest, l.front());
        for (int k = 1; k <= 5; ++k)
        {
            const std::vector<double>& l = levels[k - 1];
            if (l.front() < loudest - 40.0)
                continue; // too faint to hear beat
            // The least-squares line through the level.
            const double count = static_cast<double>(l.size());
            double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
            for (std::size_t i = 0; i < l.size(); ++i)
            {
                sx += i;
                sy += l[i];
                sxx += static_cast<double>(i) * i;
                sxy += i * l[i];
            }
            const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
            const double offset = (sy - slope * sx) / count;
            double dip = 0.0;
            for (std::size_t i = 0; i < l.size(); ++i)
                dip = std::max(dip, offset + slope * i - l[i]);
            EXPECT_LT(dip, 6.0) << name << ": harmonic " << k;
        }
    }
}

TEST(TablaStrokes, ClosedStrokesDie40dBWithin150ms)
{
    for (const char* name : {"tabla_te", "tabla_ti", "tabla_ra", "tabla_tak", "tabla_ke"})
    {
        const std::vector<double> level = envelopeDb(stroke(name), 220, 44); // 5 ms every 1 ms
        ASSERT_GT(level.size(), 200u) << name;
        const double peak = *std::max_element(level.begin(), level.begin() + 20);
        const double after = *std::max_element(level.begin() + 150, level.end());
        EXPECT_LE(after, peak - 40.0) << name;
    }
}

// The boom's pitch, every 10 ms, from a 93 ms window.
std::vector<double> boomPitch(const std::vector<double>& s, double seconds)
{
    std::vector<double> hz;
    for (std::size_t start = 0; start + 4096 < seconds * 44100; start += 441)
        hz.push_back(spectralPeaks(spectrum(s, start, 4096, 32768), 44100.0, 60.0, 250.0)[0].hz);
    return hz;
}

TEST(TablaStrokes, LeftDrumBoomGlidesWithTheHeel)
{
    const struct
    {
        const char* name;
        double rise; // cents from the lowest pitch up to the highest
        double fall; // cents from the highest back down by the end of the glide
    } cases[] = {{"tabla_ge", 30.0, 0.0}, {"tabla_ghe", 150.0, 150.0}};
    for (const auto& c : cases)
    {
        const std::vector<double> hz = boomPitch(stroke(c.name), 1.2);
        const auto top = std::max_element(hz.begin(), hz.end());
        const double lowest = *std::min_element(hz.begin(), top + 1);
        EXPECT_GE(cents(*top, lowest), c.rise) << c.name;
        EXPECT_GE(cents(*top, hz.back()), c.fall) << c.name;
    }
}

} // namespace
