// The drones' sounds keep the character of the instruments they model: every tampura
// take is a real wire at its tension, sounds in tune, buzzes on its bridge with a band
// of overtones that rivals the fundamental, lasts and sinks until the string has died
// away, rings out without a fade and starts from the string's own partials; the low Sa
// sounds its fundamental; no two strings on one note are alike; the
// shruti reeds sound even and odd harmonics over a faint breath, loop without a seam
// and breathe without repeating inside the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "SoundAnalysis.h"

namespace
{

using namespace soundtest;

constexpr double kRate = 44100.0;
constexpr double kSa = 130.8128;

struct Take
{
    const char* name;
    double pitch;     // the just interval's
    double cents;     // the string's own mistuning, as the generator intends it
    double published; // N: the tension a tampura's published gauges give at this pitch
};
const Take kTakes[] = {
    {"tampura_middle", kSa, 0.0, 110.0},     {"tampura_middle_2", kSa, 0.0, 110.0},
    {"tampura_low", kSa / 2, -1.0, 60.0},    {"tampura_pa", kSa * 3 / 4, 1.0, 85.0},
    {"tampura_ma", kSa * 2 / 3, -1.5, 85.0}, {"tampura_ni", kSa * 15 / 16, 2.0, 110.0}};

std::vector<double> shruti(const char* name)
{
    const LoadedSound s = loadSound(std::string(SHRUTI_SOUNDS_DIR) + "/" + name + ".spcmi");
    EXPECT_EQ(s.rate, kRate) << name;
    return s.mono();
}

std::vector<double> tampura(const char* name)
{
    const LoadedSound s = loadSound(std::string(TAMPURA_SOUNDS_DIR) + "/" + name + ".spcmi");
    EXPECT_EQ(s.rate, kRate) << name;
    EXPECT_FALSE(s.channels.empty()) << name;
    return s.mono();
}

constexpr std::size_t kFrame = 8192; // resolves the low Sa's harmonics

// The strongest partial above the 8th harmonic in a spectrum, in Hz and dB.
Peak band(const std::vector<double>& magnitudes, double pitch)
{
    const std::vector<Peak> peaks = spectralPeaks(magnitudes, kRate, 8.5 * pitch, 6000.0);
    return peaks.empty() ? Peak{0.0, -300.0} : peaks[0];
}

TEST(TampuraTakes, OvertoneBandRivalsTheFundamentalEarlyOn)
{
    for (const Take& t : kTakes)
    {
        const std::vector<double> s = tampura(t.name);
        double closest = -300.0;
        for (std::size_t start = 0; start + kFrame < 2 * kRate; start += kFrame / 4)
        {
            const std::vector<double> m = spectrum(s, start, kFrame, kFrame);
            closest = std::max(closest,
                               band(m, t.pitch).db - levelNear(m, kRate, t.pitch, 0.3 * t.pitch));
        }
        EXPECT_GE(closest, -3.0) << t.name;
    }
}

// The power spectrum averaged over the frames of a stretch.
std::vector<double> averageSpectrum(const std::vector<double>& s, std::size_t from, std::size_t to)
{
    std::vector<double> sum(kFrame / 2 + 1, 0.0);
    for (std::size_t start = from; start + kFrame <= to; start += kFrame / 4)
    {
        const std::vector<double> m = spectrum(s, start, kFrame, kFrame);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += m[k] * m[k];
    }
    for (double& v : sum)
        v = std::sqrt(v);
    return sum;
}

std::size_t at(double seconds)
{
    return static_cast<std::size_t>(seconds * kRate);
}

// The power in each harmonic's neighbourhood (half a harmonic either side).
double harmonicPower(const std::vector<double>& m, double pitch, int k)
{
    const double binHz = kRate / kFrame;
    double sum = 0.0;
    for (auto b = static_cast<std::size_t>(std::ceil((k - 0.5) * pitch / binHz));
         b < m.size() && b * binHz < (k + 0.5) * pitch; ++b)
        sum += m[b] * m[b];
    return sum;
}

// The band sinks as the string decays, through to the end: its strongest partial
// stands two or more harmonics lower over the last quarter of the take than over the
// first; harmonics 6 to 32, weighed by their energy, centre three quarters of a
// harmonic or more lower over 4 to 6 s than over 2 to 3 s; and the band's centroid,
// taken over each second from the first to the one where the take has died away by
// 60 dB, never rises more than 3 % above the lowest it has reached.
TEST(TampuraTakes, OvertoneBandSinksToTheEnd)
{
    for (const Take& t : kTakes)
    {
        const std::vector<double> s = tampura(t.name);
        const std::size_t quarter = s.size() / 4;
        const double first = band(averageSpectrum(s, 0, quarter), t.pitch).hz / t.pitch;
        const double last = band(averageSpectrum(s, 3 * quarter, s.size()), t.pitch).hz / t.pitch;
        EXPECT_GE(first - last, 2.0) << t.name << ": harmonic " << first << " to " << last;

        auto meanHarmonic = [&](double from, double to)
        {
            const std::vector<double> m = averageSpectrum(s, at(from), at(to));
            double weighed = 0.0, all = 0.0;
            for (int k = 6; k <= 32; ++k)
            {
                weighed += k * harmonicPower(m, t.pitch, k);
                all += harmonicPower(m, t.pitch, k);
            }
            return weighed / all;
        };
        const double early = meanHarmonic(2.0, 3.0), late = meanHarmonic(4.0, 6.0);
        EXPECT_GE(early - late, 0.75) << t.name << ": harmonic " << early << " to " << late;

        const std::vector<double> level = envelopeDb(s, kRate / 20, kRate / 20);
        const double loudest = *std::max_element(level.begin(), level.end());
        std::size_t end = level.size();
        while (end > 0 && level[end - 1] < loudest - 60.0)
            --end;
        const double binHz = kRate / kFrame;
        double lowest = 1e9;
        for (std::size_t second = 1; (second + 1) * 20 <= end; ++second)
        {
            const std::vector<double> m = averageSpectrum(s, at(second), at(second + 1));
            double weighed = 0.0, all = 0.0;
            for (std::size_t k = 0; k < m.size(); ++k)
                if (k * binHz >= 8.5 * t.pitch && k * binHz <= 6000.0)
                {
                    weighed += k * binHz * m[k] * m[k];
                    all += m[k] * m[k];
                }
            const double centroid = weighed / all;
            lowest = std::min(lowest, centroid);
            EXPECT_LE(centroid, 1.03 * lowest)
                << t.name << " at " << second << " s: " << centroid << " Hz after " << lowest;
        }
    }
}

// The low Sa is the instrument's deepest, fullest voice: its fundamental stands within
// 12 dB of its strongest harmonic over its first two seconds.
TEST(TampuraTakes, LowSaSoundsItsFundamental)
{
    const double pitch = kSa / 2;
    const std::vector<double> m = averageSpectrum(tampura("tampura_low"), at(0.3), at(2.0));
    double strongest = 0.0;
    for (int k = 1; k * pitch < 6000.0; ++k)
        strongest = std::max(strongest, harmonicPower(m, pitch, k));
    EXPECT_GE(10.0 * std::log10(harmonicPower(m, pitch, 1) / strongest), -12.0);
}

// Each take is a real wire at the tension its pitch asks of it over its length: at least
// 70 % of what a tampura's published gauges give at its pitch.
TEST(TampuraTakes, StringsAreRealWiresAtTheTensionOfTheirPitch)
{
    struct Material
    {
        const char* name;
        double density; // kg/m^3
    };
    const Material materials[] = {
        {"steel", 7850.0}, {"phosphor-bronze", 8860.0}, {"brass", 8500.0}};
    std::FILE* table = popen(MAKE_SOUNDS " --strings", "r");
    ASSERT_NE(table, nullptr);
    char name[64], material[64];
    double mm = 0.0, length = 0.0, tension = 0.0;
    int rows = 0;
    while (std::fscanf(table, "%63s %63s %lf %lf %lf", name, material, &mm, &length, &tension) == 5)
    {
        ++rows;
        const auto take = std::find_if(std::begin(kTakes), std::end(kTakes),
                                       [&](const Take& t) { return name == std::string(t.name); });
        const auto wire =
            std::find_if(std::begin(materials), std::end(materials),
                         [&](const Material& m) { return material == std::string(m.name); });
        ASSERT_NE(take, std::end(kTakes)) << name;
        ASSERT_NE(wire, std::end(materials)) << name << ": " << material;
        const double hz = take->pitch * std::exp2(take->cents / 1200.0);
        const double perMetre = wire->density * 3.14159265358979 * std::pow(mm * 1e-3 / 2, 2.0);
        EXPECT_NEAR(tension, perMetre * std::pow(2.0 * length * hz, 2.0), 0.01 * tension) << name;
        EXPECT_GE(length, 0.95) << name;
        EXPECT_LE(length, 1.10) << name;
        EXPECT_GE(tension, 0.7 * take->published) << name;
    }
    EXPECT_EQ(pclose(table), 0);
    EXPECT_EQ(rows, 6);
}

// The contact and the thread raise a string's pitch; the generator tunes it back, so
// early and late in its ring each take sounds where it is meant to, and the Sa strings
// with the shruti box's Sa.
TEST(TampuraTakes, SoundAtTheirIntendedPitchEarlyAndLate)
{
    const double middleSa = pitchOf(shruti("shruti_middle"), kRate, at(1), at(4), kSa);
    const double lowSa = pitchOf(shruti("shruti_low"), kRate, at(1), at(4), kSa / 2);
    EXPECT_LE(std::fabs(cents(middleSa, kSa)), 2.0) << "shruti_middle: " << middleSa;
    EXPECT_LE(std::fabs(cents(lowSa, kSa / 2)), 2.0) << "shruti_low: " << lowSa;
    for (const Take& t : kTakes)
    {
        const std::vector<double> s = tampura(t.name);
        const double intended = t.pitch * std::exp2(t.cents / 1200.0);
        for (double from : {0.3, 6.0})
        {
            const double hz = pitchOf(s, kRate, at(from), at(from == 0.3 ? 2.0 : 3.0), t.pitch);
            EXPECT_LE(std::fabs(cents(hz, intended)), 2.0)
                << t.name << " from " << from << " s: " << cents(hz, intended) << " cents";
            if (t.pitch == kSa || t.pitch == kSa / 2)
            {
                EXPECT_LE(std::fabs(cents(hz, t.pitch == kSa ? middleSa : lowSa)), 2.0)
                    << t.name << " against the shruti box, from " << from << " s";
            }
        }
    }
}

// The jivari lasts: the band above the 8th harmonic carries much of the energy for
// seconds after the pluck, not only in its first.
TEST(TampuraTakes, OvertoneBandLasts)
{
    for (const Take& t : kTakes)
    {
        const std::vector<double> s = tampura(t.name);
        const double binHz = kRate / kFrame;
        auto share = [&](double from, double to)
        {
            const std::vector<double> m = averageSpectrum(s, at(from), at(to));
            double above = 0.0, all = 0.0;
            for (std::size_t k = 1; k < m.size(); ++k)
            {
                all += m[k] * m[k];
                if (k * binHz >= 8.5 * t.pitch)
                    above += m[k] * m[k];
            }
            return above / all;
        };
        EXPECT_GE(share(1.5, 4.0), 0.30) << t.name;
        EXPECT_GE(share(4.0, 8.0), 0.15) << t.name;
    }
}

TEST(TampuraTakes, RingOutBelow60dBWithoutAFade)
{
    for (const Take& t : kTakes)
    {
        const std::vector<double> level = envelopeDb(tampura(t.name), 441, 441); // 10 ms
        const auto peak = std::max_element(level.begin(), level.end());
        EXPECT_LT(level.back(), *peak - 60.0) << t.name;
        double steepest = 0.0;
        for (auto at = peak; at + 10 < level.end(); ++at)
            steepest = std::min(steepest, at[10] - at[0]);
        EXPECT_GT(steepest, -20.0) << t.name << ": a drop within 100 ms";
    }
}

// The pluck's brightness is the string's own partials let go by the finger: its first
// 20 ms are about as bright above 4 kHz as the ringing that follows, neither a burst
// of noise far brighter nor a thud far duller.
TEST(TampuraTakes, PluckIsTheStringsOwnWithoutANoiseBurst)
{
    for (const Take& t : kTakes)
    {
        const std::vector<double> s = tampura(t.name);
        const double pluck = shareAboveDb(s, kRate, 0, 882, 4000.0);
        const double ringing = shareAboveDb(s, kRate, 8820, 35280, 4000.0);
        EXPECT_LE(pluck - ringing, 3.0) << t.name;
        EXPECT_GE(pluck - ringing, -15.0) << t.name;
    }
}

// The largest normalised cross-correlation within +-10 ms over the first 2 s.
double similarity(const std::vector<double>& a, const std::vector<double>& b)
{
    const long n = static_cast<long>(2 * kRate), lags = 441;
    double best = 0.0;
    for (long lag = -lags; lag <= lags; ++lag)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (long i = lags; i < n - lags; ++i)
        {
            ab += a[i] * b[i + lag];
            aa += a[i] * a[i];
            bb += b[i + lag] * b[i + lag];
        }
        best = std::max(best, std::fabs(ab) / std::sqrt(aa * bb));
    }
    return best;
}

TEST(TampuraTakes, TwoStringsOnOneNoteSoundDifferent)
{
    EXPECT_LT(similarity(tampura("tampura_middle"), tampura("tampura_middle_2")), 0.95);
}

// A free reed opens the wind-way on both sides of its swing: the even harmonics are as
// much the sound as the odd ones, and the breath is a faint hiss under the harmonics.
TEST(ShrutiDrones, FreeReedsSoundEvenAndOddHarmonicsOverAFaintHiss)
{
    for (const auto& [name, pitch] : {std::pair{"shruti_middle", kSa}, {"shruti_low", kSa / 2}})
    {
        const std::vector<double> m = spectrum(shruti(name), at(2), at(1), 65536);
        double odd = 0.0, even = 0.0;
        for (int k = 1; k <= 12; ++k)
            (k % 2 == 0 ? even : odd) += std::pow(10.0, levelNear(m, kRate, k * pitch, 5.0) / 10.0);
        const double evenAgainstOdd = 10.0 * std::log10(even / odd);
        EXPECT_LE(std::fabs(evenAgainstOdd), 10.0) << name << ": " << evenAgainstOdd << " dB";

        // Above 3 kHz the reeds' lines, a few cents apart and swaying with the bellows,
        // fill half the bins or more, but not the lowest tenth: those are the hiss's,
        // whose power is exponentially distributed (its mean the tenth's bound / 0.105).
        const double binHz = kRate / 65536.0;
        std::vector<double> power;
        for (std::size_t k = static_cast<std::size_t>(3000.0 / binHz); k * binHz < 10000.0; ++k)
            power.push_back(m[k] * m[k]);
        double all = 0.0;
        for (double p : power)
            all += p;
        std::nth_element(power.begin(), power.begin() + power.size() / 10, power.end());
        const double hiss = power[power.size() / 10] / -std::log(0.9) * power.size();
        const double harmonics = all - hiss;
        EXPECT_LE(10.0 * std::log10(hiss / harmonics), -25.0) << name;
    }
}

TEST(ShrutiDrones, LoopAtLeast12sWithoutASeamOrAShorterPeriod)
{
    for (const char* name : {"shruti_middle", "shruti_low"})
    {
        const LoadedSound loaded =
            loadSound(std::string(SHRUTI_SOUNDS_DIR) + "/" + name + ".spcmi");
        const std::vector<double> s = loaded.mono();
        ASSERT_GE(s.size(), 12 * kRate) << name;

        double largestStep = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), largestStep) << name << ": the seam steps";

        // The level, 10 ms at a time, read round the loop: it must not repeat at any
        // whole fraction of the loop.
        std::vector<double> level = envelopeDb(s, 441, 441);
        double mean = 0.0;
        for (double v : level)
            mean += v / level.size();
        for (double& v : level)
            v -= mean;
        const std::size_t n = level.size();
        double power = 0.0;
        for (double v : level)
            power += v * v;
        for (std::size_t parts = 2; parts <= 12; ++parts)
        {
            const std::size_t lag = n / parts;
            double c = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                c += level[i] * level[(i + lag) % n];
            EXPECT_LT(c / power, 0.9) << name << ": the level repeats every 1/" << parts;
        }
    }
}

} // namespace
