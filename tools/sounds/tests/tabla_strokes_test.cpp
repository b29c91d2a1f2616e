// The tabla strokes keep the character of the drums they model, at every strength and
// take: the right drum's open strokes ring on harmonics of its tuned Sa without
// beating, na long on the rim, tin with its fundamental choked; its closed strokes are
// choked at once; the left drum's boom relaxes after the strike and glides only with
// the heel. A harder strike sounds louder and brighter, and two takes of a stroke
// differ as two strikes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SoundAnalysis.h"

namespace
{

using namespace soundtest;
using Names = std::vector<std::string>;

constexpr double kSa = 261.6256;

std::vector<double> stroke(const std::string& name)
{
    const LoadedSound s = loadSound(std::string(TABLA_SOUNDS_DIR) + "/" + name + ".spcmi");
    EXPECT_EQ(s.rate, 44100.0) << name;
    EXPECT_EQ(s.channels.size(), 1u) << name;
    return s.mono();
}

// A stroke light, medium and strong, in that order.
Names strengths(const std::string& name)
{
    return {name + "_p", name, name + "_f"};
}

// Every strength of a stroke, and of its second take when it has one.
Names strikes(const std::string& name, bool twoTakes = false)
{
    Names all = strengths(name);
    if (twoTakes)
        for (const std::string& s : strengths(name))
            all.push_back(s + "_2");
    return all;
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
        Names names;
        long lowest, highest; // the strongest partial's harmonic: where the finger strikes
                              // and where another rests decide which mode leads
    } cases[] = {{strikes("tabla_tun"), 1, 1},
                 {strikes("tabla_tin", true), 2, 2},
                 {strikes("tabla_na", true), 3, 5}};
    for (const auto& c : cases)
        for (const std::string& name : c.names)
        {
            const std::vector<double> s = stroke(name);
            const std::vector<Peak> peaks =
                spectralPeaks(spectrum(s, 0, 44100, 65536), 44100.0, 100.0, 8000.0);
            ASSERT_GE(peaks.size(), 6u) << name;
            for (int i = 0; i < 5; ++i)
                EXPECT_LE(std::fabs(centsOffSeries(peaks[i].hz)), 20.0)
                    << name << ": partial " << i << " at " << peaks[i].hz << " Hz";
            EXPECT_GE(std::lround(peaks[0].hz / kSa), c.lowest) << name;
            EXPECT_LE(std::lround(peaks[0].hz / kSa), c.highest) << name;

            for (const std::vector<Peak>& strongest :
                 {peaks, spectralPeaks(spectrum(s, 0, 2205, 8192), 44100.0, 100.0, 8000.0)})
            {
                ASSERT_GE(strongest.size(), 6u) << name;
                for (int i = 0; i < 6; ++i)
                    EXPECT_TRUE(std::fabs(centsOffSeries(strongest[i].hz)) <= 15.0 ||
                                strongest[i].db <= strongest[0].db - 20.0)
                        << name << ": partial " << i << " at " << strongest[i].hz << " Hz, "
                        << strongest[0].db - strongest[i].db << " dB under the strongest";
            }
        }
}

// Na rings on the rim for a good part of a second: 40 dB under its peak no sooner than
// 0.3 s after it. Tin's resting fingers choke its fundamental from the attack on: 10 dB
// or more under its strongest harmonic, over the first 50 ms and over the first second.
TEST(TablaStrokes, NaRingsLongAndTinChokesItsFundamental)
{
    for (const std::string& name : strikes("tabla_na", true))
    {
        const std::vector<double> level = envelopeDb(stroke(name), 220, 44); // every 1 ms
        const auto peak = std::max_element(level.begin(), level.end());
        const auto fallen =
            std::find_if(peak, level.end(), [&](double l) { return l < *peak - 40.0; });
        EXPECT_GE(fallen - peak, 300) << name << ", ms";
    }
    for (const std::string& name : strikes("tabla_tin", true))
    {
        const std::vector<double> tin = stroke(name);
        for (const std::size_t length : {2205, 44100})
        {
            const std::vector<double> m = spectrum(tin, 0, length, 65536);
            double strongest = -300.0;
            for (int k = 2; k <= 5; ++k)
                strongest = std::max(strongest, levelNear(m, 44100.0, k * kSa, 25.0));
            EXPECT_LE(levelNear(m, 44100.0, kSa, 25.0), strongest - 10.0)
                << name << ", " << length << " samples";
        }
    }
}

// Each harmonic group of an open stroke rings as one mode: its level, less the straight
// line of its decay, never dips by 6 dB between 30 ms and 0.5 s while it is heard, as
// groups of lines a few hertz apart would when they beat.
TEST(TablaStrokes, OpenStrokesHarmonicGroupsDoNotBeat)
{
    Names names = strikes("tabla_na", true);
    for (const Names& more : {strikes("tabla_tin", true), strikes("tabla_tun")})
        names.insert(names.end(), more.begin(), more.end());
    for (const std::string& name : names)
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
    for (const char* closed : {"tabla_te", "tabla_ti", "tabla_ra", "tabla_tak", "tabla_ke"})
        for (const std::string& name : strengths(closed))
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
    for (const std::string& name : strikes("tabla_ge", true))
    {
        const std::vector<double> ge = stroke(name);
        const double drift = cents(boomPitch(ge, 44100 - 2048), boomPitch(ge, 2205 - 2048));
        EXPECT_LE(drift, 10.0) << name << ": cents from 50 ms to 1 s";
        EXPECT_GE(drift, -30.0) << name << ": cents from 50 ms to 1 s";
    }
    for (const std::string& name : strengths("tabla_ghe"))
    {
        // Every 10 ms over the glide.
        const std::vector<double> ghe = stroke(name);
        std::vector<double> hz;
        for (std::size_t start = 0; start + 4096 < 1.2 * 44100; start += 441)
            hz.push_back(boomPitch(ghe, start));
        const auto top = std::max_element(hz.begin(), hz.end());
        EXPECT_GE(cents(*top, *std::min_element(hz.begin(), top + 1)), 150.0) << name << " rises";
        EXPECT_GE(cents(*top, hz.back()), 150.0) << name << " falls";
    }
}

// A harder strike is louder, by 2 dB or more a strength, and its shorter contact
// reaches more of the upper modes: the attack's spectral centroid rises with it.
TEST(TablaStrokes, HarderStrikesSoundLouderAndBrighter)
{
    for (const char* name : {"tabla_na", "tabla_tin", "tabla_tun", "tabla_te", "tabla_ti",
                             "tabla_ra", "tabla_tak", "tabla_ge", "tabla_ghe", "tabla_ke"})
    {
        double level = -300.0, centroid = 0.0;
        for (const std::string& strength : strengths(name))
        {
            const std::vector<double> s = stroke(strength);
            const double nowLevel = peakDb(s, 0, s.size()),
                         nowCentroid = centroidHz(s, 44100.0, 0, 2205);
            EXPECT_GE(nowLevel, level + 2.0) << strength;
            EXPECT_GT(nowCentroid, centroid * 1.01) << strength;
            level = nowLevel;
            centroid = nowCentroid;
        }
    }
}

// Two takes of a stroke at one strength are the same stroke struck twice: within 2 dB
// of each other, yet, brought to one level, no two sample runs alike (their
// correlation below 0.99).
TEST(TablaStrokes, TwoTakesDifferAsTwoStrikes)
{
    for (const char* name : {"tabla_na", "tabla_tin", "tabla_ge"})
        for (const std::string& first : strengths(name))
        {
            const std::vector<double> a = stroke(first), b = stroke(first + "_2");
            EXPECT_LE(std::fabs(peakDb(a, 0, a.size()) - peakDb(b, 0, b.size())), 2.0) << first;
            EXPECT_LT(correlation(a, b), 0.99) << first;
            EXPECT_GT(correlation(a, b), 0.9) << first;
        }
}

} // namespace
