#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "tampura/TSP.h"
#include "tampura/TampuraGenerator.h"

namespace
{

using Starts = std::array<int32_t, 5>;

struct Drone
{
    TampuraGenerator g{0, true, 1010};
    TSP& seq = *g.sequencer;

    void on(std::initializer_list<int> ks)
    {
        for (int k : ks)
            g.setOn(k, true);
    }
    Starts starts() const
    {
        Starts s;
        for (int k = 0; k < 5; ++k)
            s[k] = seq.starts[k];
        return s;
    }
    // One step; the string plucked in it, or -1. Every player is reset first, so that
    // a pluck shows as a fresh start.
    int step()
    {
        for (TampuraString& s : g.strings)
        {
            s.player.state = 0;
            s.player.position = -1.0;
        }
        seq.step();
        for (int k = 0; k < 5; ++k)
            if (g.strings[k].player.state == 1)
                return k;
        return -1;
    }
    // The (position, string) of every pluck in the next count vectors.
    std::vector<std::pair<int32_t, int>> plucks(int count)
    {
        std::vector<std::pair<int32_t, int>> found;
        for (int i = 0; i < count; ++i)
        {
            const int32_t p = seq.position;
            const int k = step();
            if (k >= 0)
                found.emplace_back(p, k);
        }
        return found;
    }
};

// A random source with a fixed answer, counting its draws.
long drawValue = 0;
int draws = 0;
long fixedDraw()
{
    ++draws;
    return drawValue;
}

} // namespace

TEST(PluckSchedule, TimesFollowGapsSpeedAndRateInSinglePrecision)
{
    struct Case
    {
        const char* name;
        std::vector<int> on;
        long percent;
        float rate;
        Starts starts;
        int32_t cycle;
    } cases[] = {
        {"defaults", {0, 1, 2, 3, 4}, 100, 44100, {0, 44100, 88200, 132300, 176400}, 220500},
        {"200 %", {0, 1, 2, 3, 4}, 200, 44100, {0, 88200, 176400, 264600, 352800}, 441000},
        {"25 %", {0, 1, 2, 3, 4}, 25, 44100, {0, 11025, 22050, 33075, 44100}, 55125},
        {"48 kHz", {0, 1, 2, 3, 4}, 100, 48000, {0, 48000, 96000, 144000, 192000}, 240000},
        {"strings 0 and 2", {0, 2}, 100, 44100, {0, 44100, 44100, 88200, 88200}, 88200},
        // 0.1f is a little below 0.1: exact arithmetic would give 4410, 8820, 17640.
        {"10 % in float", {0, 1, 2, 3, 4}, 10, 44100, {0, 4409, 8819, 13230, 17639}, 22050},
        {"none on", {}, 100, 44100, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        Drone d;
        d.seq.sampleRate = static_cast<int32_t>(c.rate);
        for (int k : c.on)
            d.g.setOn(k, true);
        d.g.setSpeed(c.percent);
        EXPECT_EQ(d.starts(), c.starts) << c.name;
        EXPECT_EQ(d.seq.cycleLength, c.cycle) << c.name;
    }
}

TEST(PluckSchedule, ExtremeValuesSaturateInsteadOfOverflowing)
{
    Drone d;
    d.on({0, 1, 2, 3, 4});
    for (int k = 0; k < 5; ++k)
        d.g.setNoteLength(k, 2000000000L);
    EXPECT_EQ(d.seq.cycleLength, INT32_MAX);
    EXPECT_EQ(d.seq.starts[4], INT32_MAX);
    d.g.setNoteLength(0, 5000000000L); // beyond 32 bits: the largest gap
    EXPECT_EQ(d.g.getNoteLength(0), INT32_MAX);

    Drone nan;
    nan.on({0, 1});
    nan.g.setFuzzy(std::numeric_limits<float>::quiet_NaN());
    nan.seq.schedule();
    // NaN shifts leave no cycle, which is played unshifted.
    EXPECT_EQ(nan.starts(), (Starts{0, 44100, 88200, 88200, 88200}));
    EXPECT_EQ(nan.seq.cycleLength, 88200);
}

TEST(PluckStep, PlucksOnTheVectorGridAndShiftsTheGridAtTheWrap)
{
    Drone d;
    d.seq.vectorSize = 256;
    d.on({0, 1, 2, 3, 4});
    // 220500 samples make 861 vectors and 84 samples: the next cycle starts at 172.
    const auto first = d.plucks(862);
    const std::vector<std::pair<int32_t, int>> expected = {
        {0, 0}, {44288, 1}, {88320, 2}, {132352, 3}, {176640, 4}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(d.seq.position, 172);
    const auto second = d.plucks(861);
    const std::vector<std::pair<int32_t, int>> shifted = {
        {172, 0}, {44204, 1}, {88236, 2}, {132524, 3}, {176556, 4}};
    EXPECT_EQ(second, shifted);
}

TEST(PluckStep, OnePluckPerVectorSilencesALaterStringInTheSameWindow)
{
    Drone d;
    d.seq.vectorSize = 256;
    d.on({0, 1, 2});
    d.g.setNoteLength(1, 1); // string 2 at 44144, 44 samples after string 1
    ASSERT_EQ(d.seq.starts[1], 44100);
    ASSERT_EQ(d.seq.starts[2], 44144);
    const auto found = d.plucks(d.seq.cycleLength / 256 + 1);
    const std::vector<std::pair<int32_t, int>> expected = {{0, 0}, {44288, 1}};
    EXPECT_EQ(found, expected);
}

TEST(PluckStep, ACycleOfZeroHoldsThePosition)
{
    Drone d;
    d.seq.position = 1234;
    d.seq.step();
    EXPECT_EQ(d.seq.position, 1234);
    d.g.setOn(3, true);
    d.g.setNoteLength(3, 0);
    d.seq.step();
    EXPECT_EQ(d.seq.position, 1234);
}

TEST(PluckStep, PluckingASoundingStringAsksForARetrigger)
{
    Drone d;
    d.on({0});
    StringPlayer& p = d.g.strings[0].player;
    p.state = 1;
    p.position = 500.0;
    d.seq.step();
    EXPECT_TRUE(p.retriggerPending);
    EXPECT_EQ(p.retriggerPosition, 0);
    EXPECT_EQ(p.position, 500.0);
    EXPECT_EQ(p.state, 1);
}

TEST(PluckFuzz, ShiftsSpanMinusToJustBelowTheFuzz)
{
    struct Case
    {
        long draw;
        Starts starts;
        int32_t cycle;
    } cases[] = {
        // s = -25 ms on each of strings 1 to 4.
        {0, {0, 42997, 87097, 131197, 175297}, 216090},
        // s = 24.9992371 ms: (65536 x 2/65537 - 1) x 25 in float.
        {65536, {0, 45202, 89302, 133402, 177502}, 224909},
        // The draw is taken modulo 65537: 65537 is 0 again.
        {65537, {0, 42997, 87097, 131197, 175297}, 216090},
    };
    for (const Case& c : cases)
    {
        Drone d;
        d.seq.randomSource = fixedDraw;
        drawValue = c.draw;
        d.on({0, 1, 2, 3, 4});
        d.g.setFuzzy(0.1f);
        EXPECT_EQ(d.seq.fuzzMs, 25.0f);
        d.seq.schedule();
        EXPECT_EQ(d.starts(), c.starts) << c.draw;
        EXPECT_EQ(d.seq.cycleLength, c.cycle) << c.draw;
    }
}

TEST(PluckFuzz, RedrawsAtEachWrapAboveTwoMillisecondsOnly)
{
    Drone d;
    d.seq.randomSource = fixedDraw;
    drawValue = 0;
    d.seq.vectorSize = 4096;
    d.on({0, 1, 2, 3, 4});

    // A new fuzz waits for the wrap; a disabled string draws too: four per schedule.
    d.g.setFuzzy(0.1f);
    draws = 0;
    int wraps = 0;
    for (int i = 0; i < 200; ++i)
    {
        const int before = draws;
        d.seq.step();
        const bool wrapped = d.seq.position < d.seq.vectorSize;
        wraps += wrapped;
        EXPECT_EQ(draws - before, wrapped ? 4 : 0) << "vector " << i;
    }
    EXPECT_GE(wraps, 3);
    EXPECT_EQ(d.seq.cycleLength, 216090);

    // 2 ms is not redrawn at the wrap, and not taken up there either.
    d.g.setFuzzy(0.008f);
    draws = 0;
    for (int i = 0; i < 200; ++i)
        d.seq.step();
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(d.seq.cycleLength, 216090);
    d.g.setNoteLength(4, 1000); // any setting reschedules, and the 2 ms shifts come in
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(d.seq.starts[1], 44011);
    EXPECT_EQ(d.seq.cycleLength, 220147);

    // Fuzz 0: the next vector restores the plain times.
    d.g.setFuzzy(0.0f);
    d.seq.step();
    EXPECT_EQ(d.starts(), (Starts{0, 44100, 88200, 132300, 176400}));
    EXPECT_EQ(d.seq.cycleLength, 220500);
}

// Shifts longer than the gaps can end the cycle before it starts. A cycle of no length
// was never redrawn, a negative one ran for its length with nothing plucked in it, and
// one stretched far past its gaps outlasted its plucks' sounds: the drone fell silent
// for seconds. Such a cycle plays unshifted until the next wrap.
TEST(PluckFuzz, ACycleTheShiftsWouldEndOrOverstretchPlaysUnshifted)
{
    struct Case
    {
        const char* what;
        float fuzzy;
        long draw;
        Starts starts;
        int32_t cycle;
    } cases[] = {
        // 4 x -250 ms against 5 x 100 ms of gaps: -500 ms.
        {"negative", 1.0f, 0, {0, 4410, 8820, 13230, 17640}, 22050},
        // 4 x -125 ms: exactly no length.
        {"no length", 0.5f, 0, {0, 4410, 8820, 13230, 17640}, 22050},
        // 4 x -100 ms leaves 100 ms: shifted as ever, string 1 before the cycle.
        {"short", 0.4f, 0, {0, 0, 4410, 8820, 13230}, 4410},
        // 4 x 124.996 ms: just under twice the gaps, shifted.
        {"long", 0.5f, 65536, {0, 9922, 14332, 18742, 23152}, 44099},
        // 4 x 249.99 ms: beyond twice the gaps.
        {"too long", 1.0f, 65536, {0, 4410, 8820, 13230, 17640}, 22050},
    };
    for (const Case& c : cases)
    {
        Drone d;
        d.seq.randomSource = fixedDraw;
        drawValue = c.draw;
        d.on({0, 1, 2, 3, 4});
        for (int k = 0; k < 5; ++k)
            d.g.setNoteLength(k, 100);
        d.g.setFuzzy(c.fuzzy);
        draws = 0;
        d.seq.schedule();
        EXPECT_EQ(draws, 4) << c.what;
        EXPECT_EQ(d.starts(), c.starts) << c.what;
        EXPECT_EQ(d.seq.cycleLength, c.cycle) << c.what;
    }
}
