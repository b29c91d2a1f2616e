// The tabla strokes keep the character of the drums they model: the right drum's open
// strokes ring on harmonics of its tuned Sa without beating, na long on the rim, tin
// with its fundamental choked; its closed strokes are choked at once; the left drum's
// boom relaxes after the strike and glides only with the heel.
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

double centsOffSeries(double hz)
{
    return cents(hz, std::max(1.0, std::round(hz / kSa)) * kSa);
}

// Over its first second and over the attack's 50 ms alone, an open stroke's six
// strongest partials stand on harmonics of Sa; a membrane mode above the harmonic
// groups may show among them only 20 dB or more under the strongest.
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
        ASSERT_GE(peaks.size(), 6u) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_LE(std::fabs(centsOffSeries(peaks[i].hz)), 20.0)
                << c.name << ": partial " << i << " at " << peaks[i].hz << " Hz";
        EXPECT_GE(std::lround(peaks[0].hz / kSa), c.lowest) << c.name;
        EXPECT_LE(std::lround(peaks[0].hz / kSa), c.highest) << c.name;

        for (const std::vector<Peak>& strongest :
             {peaks, spectralPeaks(spectrum(s, 0, 2205, 8192), 44100.0, 100.0, 8000.0)})
        {
            ASSERT_GE(strongest.size(), 6u) << c.name;
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(std::fabs(centsOffSeries(strongest[i].hz)) <= 15.0 ||
                            strongest[i].db <= strongest[0].db - 20.0)
                    << c.name << ": partial " << i << " at " << strongest[i].hz << " Hz, "
                    << strongest[0].db - strongest[i].db << " dB under the strongest";
        }
    }
}

// Na rings on the rim for a good part of a second: 40 dB under its peak no sooner than
// 0.3 s after it. Tin's resting fingers choke its fundamental from the attack on: 10 dB
// or more under its strongest harmonic, over the first 50 ms and over the first second.
TEST(TablaStrokes, NaRingsLongAndTinChokesItsFundamental)
{
    const std::vector<double> level = envelopeDb(stroke("tabla_na"), 220, 44); // every 1 ms
    const auto peak = std::max_element(level.begin(), level.end());
    const auto fallen = std::find_if(peak, level.end(), [&](double l) { return l < *peak - 40.0; });
    EXPECT_GE(fallen - peak, 300) << "ms";

    const std::vector<double> tin = stroke("tabla_tin");
    for (const std::size_t length : {2205, 44100})
    {
        const std::vector<double> m = spectrum(tin, 0, length, 65536);
        double strongest = -300.0;
        for (int k = 2; k <= 5; ++k)
            strongest = std::max(strongest, levelNear(m, 44100.0, k * kSa, 25.0));
        EXPECT_LE(levelNear(m, 44100.0, kSa, 25.0), strongest - 10.0) << length << " samples";
    }
}

// Each harmonic group of an open stroke rings as one mode: its level, less the straight
// line of its decay, never dips by 6 dB between 30 ms and 0.5 s while it is heard, as
// groups of lines a few hertz apart would when they beat.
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
        std::vector<double> loudest(levels[0].size(), -300.0);
        for (const std::vector<double>& l : levels)
            for (std::size_t i = 0; i < l.size(); ++i)
                loudest[i] = std::max(loudest[i], l[i]);
        for (int k = 1; k <= 5; ++k)
        {
            // A group heard for less than 50 ms, 40 dB or more under the loudest after
            // that, is too faint to hear beat.
            std::vector<double> l = levels[k - 1];
            std::size_t heard = 0;
            while (heard < l.size() && l[heard] >= loudest[heard] - 40.0)
                ++heard;
            if (heard < 10)
                continue;
            l.resize(heard);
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

// The boom's pitch from a 93 ms window starting at a sample.
double boomPitch(const std::vector<double>& s, std::size_t start)
{
    return spectralPeaks(spectrum(s, start, 4096, 32768), 44100.0, 60.0, 250.0)[0].hz;
}

// Struck and left (ge), the boom holds its pitch or falls a little as the tension that
// the strike added relaxes; pressed by the heel (ghe), it rises by a few semitones and
// comes back.
TEST(TablaStrokes, LeftDrumBoomRelaxesAndGlidesOnlyWithTheHeel)
{
    const std::vector<double> ge = stroke("tabla_ge");
    const double drift = cents(boomPitch(ge, 44100 - 2048), boomPitch(ge, 2205 - 2048));
    EXPECT_LE(drift, 10.0) << "cents from 50 ms to 1 s";
    EXPECT_GE(drift, -30.0) << "cents from 50 ms to 1 s";

    // Every 10 ms over the glide.
    const std::vector<double> ghe = stroke("tabla_ghe");
    std::vector<double> hz;
    for (std::size_t start = 0; start + 4096 < 1.2 * 44100; start += 441)
        hz.push_back(boomPitch(ghe, start));
    const auto top = std::max_element(hz.begin(), hz.end());
    EXPECT_GE(cents(*top, *std::min_element(hz.begin(), top + 1)), 150.0) << "rise";
    EXPECT_GE(cents(*top, hz.back()), 150.0) << "fall";
}

} // namespace
