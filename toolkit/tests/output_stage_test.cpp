/*
 * Checks the output stage from pan position to meter value: the pan table, the gains and matrix
 * that panning publishes, the temporary vectors, the calls made when signals start, and the scale
 * and timing of the peak meter. Stage fills in the engine's side of MeteredAGI and logs the calls
 * it receives, while panning results are read back through routing.latest(). Gains are compared
 * exactly, since the expected ones are six-decimal constants or entries of the table itself.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "toolkit/MeterValue.h"
#include "toolkit/MeteredAGI.h"
#include "toolkit/PanTable.h"
#include "toolkit/PeakMeter.h"

namespace
{

// prepare logs vectorSize and peakInterval as it finds them, which proves they were set before the
// call.
struct Stage : MeteredAGI
{
    bool isActive() override { return true; }
    void setSampleRate(float rate) override { calls.push_back("rate " + std::to_string(rate)); }
    void prepare() override
    {
        calls.push_back("prepare " + std::to_string(vectorSize) + " " +
                        std::to_string(peakInterval));
    }
    void process(float**) override { calls.push_back("process"); }

    std::vector<std::string> calls;
};

float sixDecimals(double v)
{
    return static_cast<float>(std::round(v * 1e6) / 1e6);
}

} // namespace

TEST(PanTable, FollowsTheTangentLawToSixDecimals)
{
    const double deg = std::acos(-1.0) / 180.0;
    // Entries where the table differs from the rounded formula; the table's value is the one that
    // counts.
    struct Odd
    {
        int row;
        bool sine;
        float value;
    } odd[] = {{15, true, 0.251459f},  {21, false, 0.939358f}, {45, true, 0.653439f},
               {49, false, 0.717386f}, {51, true, 0.717386f},  {79, true, 0.939358f},
               {85, false, 0.251459f}};
    for (int i = 0; i <= 100; ++i)
    {
        // The angle runs from 0 degrees at row 0, where the tangents cancel and atan gives 45, to
        // 90 at row 100. At row 50 the inner tangent is 0, so both gains are 0.707107.
        const double t =
            45 * deg - std::atan(std::tan(50 * deg * (1 - i / 50.0)) / std::tan(50 * deg));
        float c = sixDecimals(std::cos(t)), s = sixDecimals(std::sin(t));
        for (const Odd& o : odd)
        {
            if (o.row != i)
                continue;
            float& kept = o.sine ? s : c;
            // A listed value that equals the formula is no exception and fails here, which keeps
            // the list minimal.
            EXPECT_NE(kept, o.value) << "row " << i;
            kept = o.value;
        }
        EXPECT_EQ(kPanTable[i].c, c) << "row " << i;
        EXPECT_EQ(kPanTable[i].s, s) << "row " << i;
        // Row 55 breaks the mirror about row 50: its cosine is 0.653438, but the sine of row 45 is
        // 0.653439.
        if (i != 55)
        {
            EXPECT_EQ(kPanTable[i].c, kPanTable[100 - i].s) << "row " << i;
        }
    }
    EXPECT_EQ(kPanTable[0].c, 1.0f);
    EXPECT_EQ(kPanTable[0].s, 0.0f);
    EXPECT_EQ(kPanTable[50].c, 0.707107f);
    EXPECT_EQ(kPanTable[25].s, 0.400839f);
    EXPECT_EQ(kPanTable[100].s, 1.0f);
    EXPECT_EQ(kPanTable[55].c, 0.653438f);
}

TEST(MeteredAGI, StereoPanSetsMonoGainsAndMatrix)
{
    // The expected mono gains are those of row 50 + 50 * position / range, rounded down: -2 of 3
    // gives 16.67, so row 16. The matrix follows row 50 * position / range from the centre up, and
    // row 100 + 50 * position / range with sine and cosine swapped below it, so -2 of 3 gives row
    // 66.
    struct Case
    {
        long range, position;
        float mono[2];
        float matrix[4];
    } cases[] = {
        {10, -10, {1.0f, 0.0f}, {0.707107f, 0.0f, 0.707107f, 0.707107f}},
        {10, 0, {0.707107f, 0.707107f}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {10, 5, {0.400839f, 0.916148f}, {0.916148f, 0.400839f, 0.0f, 0.916148f}},
        {10, 10, {0.0f, 1.0f}, {0.707107f, 0.707107f, 0.0f, 0.707107f}},
        {127, 1, {kPanTable[50].c, kPanTable[50].s}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {127, -1, {kPanTable[49].c, kPanTable[49].s}, {0.999844f, 0.0f, 0.017667f, 0.999844f}},
        {3,
         -2,
         {kPanTable[16].c, kPanTable[16].s},
         {kPanTable[66].s, 0.0f, kPanTable[66].c, kPanTable[66].s}},
        // Outside the range: its ends.
        {10, 11, {0.0f, 1.0f}, {0.707107f, 0.707107f, 0.0f, 0.707107f}},
        {10, -4000, {1.0f, 0.0f}, {0.707107f, 0.0f, 0.707107f, 0.707107f}},
        {std::numeric_limits<long>::max(),
         std::numeric_limits<long>::max(),
         {0.0f, 1.0f},
         {0.707107f, 0.707107f, 0.0f, 0.707107f}},
    };
    // The last case uses the largest long twice, where sums or products taken in long would
    // overflow; it must still match position 10 of 10.
    for (const Case& c : cases)
    {
        Stage stage;
        stage.setStereoPan(c.range, c.position);
        const OutputRouting pan = stage.routing.latest();
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(pan.monoGains[k], c.mono[k]) << c.range << " " << c.position;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pan.stereoMatrix[k], c.matrix[k]) << c.range << " " << c.position;
    }
}

TEST(MeteredAGI, StereoPanIgnoresAnEmptyRange)
{
    // Neither range can scale a position, so the routing of the earlier call, 5 of 10, has to
    // survive.
    for (long range : {0L, -10L})
    {
        Stage stage;
        stage.setStereoPan(10, 5);
        stage.setStereoPan(range, 0);
        EXPECT_EQ(stage.routing.latest().monoGains[0], 0.400839f);
        EXPECT_EQ(stage.routing.latest().stereoMatrix[1], 0.400839f);
    }
}

TEST(MeteredAGI, StartsAtTheCentreWithNoVectors)
{
    Stage stage;
    const OutputRouting pan = stage.routing.latest();
    EXPECT_EQ(pan.monoGains[0], 0.707107f);
    EXPECT_EQ(pan.monoGains[1], 0.707107f);
    EXPECT_EQ(pan.channelGains[3], 0.292893f);
    const float identity[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pan.stereoMatrix[k], identity[k]);
    EXPECT_EQ(stage.getChannelCount(), 0);
    EXPECT_EQ(stage.getPeaks(), stage.peaks);
    EXPECT_EQ(stage.tempBuffers[0], nullptr);
}

TEST(MeteredAGI, SetVectorSizeMakesTwoZeroedVectors)
{
    Stage stage;
    stage.setVectorSize(8);
    ASSERT_NE(stage.tempBuffers[0], nullptr);
    // Marks the end of one vector and the start of the other, so that old contents kept by the
    // resize would show.
    stage.tempBuffers[0][7] = 1.0f;
    stage.tempBuffers[1][0] = 1.0f;
    stage.setVectorSize(64);
    EXPECT_EQ(stage.getVectorSize(), 64);
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(stage.tempBuffers[b][i], 0.0f);
    for (long n : {0L, -1L})
    {
        stage.setVectorSize(n);
        EXPECT_EQ(stage.tempBuffers[0], nullptr);
        EXPECT_EQ(stage.tempBuffers[1], nullptr);
        EXPECT_EQ(stage.getVectorSize(), 0);
    }
    stage.setVectorSize(16);
    stage.releaseTempBuffers();
    EXPECT_EQ(stage.tempBuffers[0], nullptr);
}

TEST(MeteredAGI, StartsSignalsInOrderAndCountsEveryVector)
{
    Stage stage;
    stage.sampleCounter = 500;
    stage.startSignals(48000.0f, 64);
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"rate 48000.000000", "prepare 64 9600"}));
    EXPECT_EQ(stage.sampleCounter, 0);
    stage.calls.clear();
    EXPECT_TRUE(stage.performVector(false, nullptr));
    // A true first argument skips process and returns false, yet the vector is counted: one
    // process, but blockCounter 2.
    EXPECT_FALSE(stage.performVector(true, nullptr));
    EXPECT_EQ(stage.calls, std::vector<std::string>{"process"});
    EXPECT_EQ(stage.blockCounter, 2u);
}

TEST(MeteredAGI, BlockCounterWrapsAsUnsigned)
{
    Stage stage;
    stage.blockCounter = 0xFFFFFFFFu;
    ++stage.blockCounter;
    EXPECT_EQ(stage.blockCounter, 0u);
}

TEST(MeterValue, SinglePrecisionScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Below 1 the expected values follow 40 * log10(peak): 0.25 gives -24.08, so -24. Above 1 the
    // slope is steeper. Zero, negative and NaN peaks share -70, which is not the lowest value,
    // since 0.001 gives -120.
    struct Case
    {
        float peak;
        long value;
    } cases[] = {{1.0f, 0},    {0.5f, -12},  {2.0f, 20},      {0.001f, -120}, {0.1f, -40},
                 {0.0f, -70},  {-0.0f, -70}, {nan, -70},      {0.01f, -80},   {10.0f, 66},
                 {0.25f, -24}, {inf, 2568},  {FLT_MAX, 2568}, {-0.5f, -70}};
    for (const Case& c : cases)
        EXPECT_EQ(meterValue(c.peak), c.value) << c.peak;
}

TEST(PeakInterval, IsAFifthOfASecondCountedPastItsEnd)
{
    EXPECT_EQ(peaks_interval(44100.0f), 8820);
    const int32_t interval = peaks_interval(48000.0f);
    EXPECT_EQ(interval, 9600);
    int32_t counter = 0;
    std::vector<int> due;
    // 150 vectors of 64 make exactly 9600, which is not yet due; vector 151 passes it. The next at
    // 302 shows the counter restarting from 0, as carrying over the surplus 64 would bring it to
    // 301.
    for (int vector = 1; vector <= 302; ++vector)
        if (peaks_due(&counter, interval, 64))
            due.push_back(vector);
    EXPECT_EQ(due, (std::vector<int>{151, 302}));
}
