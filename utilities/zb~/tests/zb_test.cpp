// zb~ as a patch sees it: loaded from its bundle through the host layer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

using namespace utilitytest;

const long kN = kVector;
const int kControl = 5;

// A click's start: the outlet (0 to 4) and the sample, counted from the first
// vector run, at which its envelope's sample 0 lies.
struct Click
{
    int outlet;
    long start;
    bool operator==(const Click& o) const { return outlet == o.outlet && start == o.start; }
};

std::ostream& operator<<(std::ostream& out, const Click& c)
{
    return out << "{" << c.outlet << ", " << c.start << "}";
}

class Zb : public PluginBox
{
public:
    explicit Zb(bool connected = true) : PluginBox("zb~")
    {
        if (x != nullptr && connected)
            host::probe_outlet(x, 0);
    }
    // Runs vectors, the scheduler after each, and keeps every outlet's samples.
    void run(long vectors, bool keep = true)
    {
        for (long v = 0; v < vectors; ++v)
        {
            host::dsp_tick();
            for (int k = 0; keep && k < 5; ++k)
            {
                const float* s = host::outlet_vector(x, k);
                samples[k].insert(samples[k].end(), s, s + kN);
            }
            host::run_scheduler();
        }
    }
    // Clicks in start order: only a click's first sample is 0 before a rising one.
    std::vector<Click> clicks() const
    {
        std::vector<Click> found;
        const long total = static_cast<long>(samples[0].size());
        for (long i = 0; i + 1 < total; ++i)
            for (int k = 0; k < 5; ++k)
                if (samples[k][i] == 0.0f && samples[k][i + 1] > 0.0f)
                    found.push_back({k, i});
        return found;
    }
    std::vector<long> beats() const
    {
        std::vector<long> numbers;
        for (const std::vector<long>& row : sent(kControl))
            numbers.push_back(row.at(0));
        return numbers;
    }

    std::vector<float> samples[5];
};

using ZbTest = QuietConsoleTest;

} // namespace

TEST_F(ZbTest, LoadsWithItsBannerAndOutlets)
{
    Zb zb;
    ASSERT_NE(zb.x, nullptr);
    EXPECT_THAT(testsupport::postLines(), testing::Contains("zb~ (built Apr 18 2009 21:33:01)"));
    ASSERT_EQ(host::outlet_count(zb.x), 6);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(host::outlet_is_signal(zb.x, j), j < 5) << j;
    for (const char* m :
         {"beatOn 1 1", "tempo 60", "beats 4", "onOff 0", "beatLength 40", "restart"})
        EXPECT_TRUE(zb.send(m)) << m;
}

TEST_F(ZbTest, TheClickRisesHoldsAndFalls)
{
    struct Case
    {
        double rate;
        long ms;
        long rise, top, fall;
    } cases[] = {
        {44100, 40, 352, 1764, 661}, {48000, 40, 384, 1920, 720},
        {44100, 0, 352, 0, 661},     {44100, -5, 352, 0, 661}, // no flat top below 0
        {1000, 40, 8, 40, 15},
    };
    for (const Case& c : cases)
    {
        Zb zb;
        zb.send("beatLength " + std::to_string(c.ms));
        host::dsp_start(c.rate, kN);
        zb.send("onOff 1"); // the click at once, uncounted
        const long length = c.rise + c.top + c.fall;
        zb.run(length / kN + 2);
        const std::vector<float>& s = zb.samples[0];
        const std::string what = std::to_string(c.rate) + " Hz, " + std::to_string(c.ms) + " ms";
        const float up = 1.0f / c.rise, down = 1.0f / c.fall;
        EXPECT_EQ(s[0], 0.0f) << what;
        EXPECT_EQ(s[1], up) << what;
        EXPECT_EQ(s[c.rise - 1], (c.rise - 1) * up) << what;
        EXPECT_EQ(s[length - c.fall], (c.fall - 1) * down) << what;
        EXPECT_EQ(s[length - 2], down) << what;
        EXPECT_EQ(s[length - 1], 0.0f) << what;
        long ones = 0, sounding = 0;
        for (float v : s)
        {
            ones += v == 1.0f;
            sounding += v != 0.0f;
        }
        EXPECT_EQ(ones, c.top) << what;
        EXPECT_EQ(sounding, length - 2) << what << ": zero at both ends only";
    }
}

TEST_F(ZbTest, LongFlatTopsDoNotOverflow)
{
    // 44100 x 50000 passes 2^31: the top still lasts to the next beat.
    Zb zb;
    zb.sendAll({"beatLength 50000"});
    host::dsp_start(44100, kN);
    zb.send("onOff 1");
    zb.run(680);
    EXPECT_EQ(zb.samples[0][43000], 1.0f);

    Zb longest;
    longest.sendAll({"beatLength 2147483647", "tempo 1"});
    host::dsp_start(1000, kN);
    longest.send("onOff 1");
    longest.run(900);
    EXPECT_EQ(longest.samples[0][57000], 1.0f);
}

TEST_F(ZbTest, CountedBeatsFallOnePeriodApart)
{
    // After "onOff" the click plays at once, uncounted; beat 1 starts one period
    // later, its click one sample before the beat's instant.
    struct Case
    {
        double rate;
        std::vector<Click> clicks;
    } cases[] = {
        {44100, {{0, 0}, {0, 44099}, {0, 88199}}},
        {48000, {{0, 0}, {0, 47999}, {0, 95999}}}, // the instant is a vector's last sample
    };
    for (const Case& c : cases)
    {
        Zb zb;
        host::dsp_start(c.rate, kN);
        zb.send("onOff 1");
        const long firstBeatVector = c.clicks[1].start / kN;
        zb.run(firstBeatVector);
        EXPECT_TRUE(zb.beats().empty()) << c.rate;
        zb.run(1);
        EXPECT_EQ(zb.beats(), std::vector<long>{1}) << c.rate;
        zb.run(c.clicks[2].start / kN + 10 - firstBeatVector - 1);
        EXPECT_EQ(zb.clicks(), c.clicks) << c.rate;
        EXPECT_EQ(zb.beats(), (std::vector<long>{1, 2})) << c.rate;
    }
}

TEST_F(ZbTest, UncountedClicksTakeTheRouteOfTheBeatTheyStandFor)
{
    // With four beats and slot 1 on beat 1: "onOff" and "restart" play the bar's
    // last beat (outlet 1) and count 1 next; a dsp start plays beat 1 (outlet 2) and
    // counts 2 next.
    const long period = 4410; // 600 bpm at 44.1 kHz
    {
        Zb zb;
        zb.sendAll({"tempo 600", "beats 4", "beatOn 1 1"});
        host::dsp_start(44100, kN);
        zb.send("onOff 1");
        zb.run(75);
        EXPECT_EQ(zb.clicks(), (std::vector<Click>{{0, 0}, {1, period - 1}}));
        EXPECT_EQ(zb.beats(), std::vector<long>{1});
        zb.send("restart");
        zb.run(75);
        EXPECT_EQ(zb.clicks().at(2), (Click{0, 75 * kN}));
        EXPECT_EQ(zb.clicks().at(3), (Click{1, 75 * kN + period - 1}));
        EXPECT_EQ(zb.beats(), (std::vector<long>{1, 1}));
    }
    {
        Zb zb;
        zb.sendAll({"tempo 600", "beats 4", "beatOn 1 1", "onOff 1"});
        host::dsp_start(44100, kN);
        zb.run(75);
        EXPECT_EQ(zb.clicks(), (std::vector<Click>{{1, 0}, {0, period - 1}}));
        EXPECT_EQ(zb.beats(), std::vector<long>{2});
    }
}

TEST_F(ZbTest, BeatOnRoutesEachSlotToItsOutlet)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> messages;
        std::vector<int> outlets; // of the uncounted click, then of counted beats 1 to 5
    } cases[] = {
        {"slot 1 on beat 1", {"beatOn 1 1"}, {0, 1, 0, 0, 0, 1}},
        {"slot 4 on beat 3", {"beatOn 4 3"}, {0, 0, 0, 4, 0, 0}},
        {"every slot",
         {"beatOn 1 1", "beatOn 2 2", "beatOn 3 3", "beatOn 4 4"},
         {4, 1, 2, 3, 4, 1}},
        {"the lower slot wins", {"beatOn 3 2", "beatOn 2 2"}, {0, 0, 2, 0, 0, 0}},
        {"other slots change nothing",
         {"beatOn 0 1", "beatOn 5 2", "beatOn -1 3"},
         {0, 0, 0, 0, 0, 0}},
        {"a slot can be emptied", {"beatOn 1 1", "beatOn 1 0"}, {0, 0, 0, 0, 0, 0}},
        // The uncounted click stands for beat 0 then, which no empty slot names.
        {"a bar of 0 beats counts 1 each time", {"beats 0", "beatOn 2 1"}, {0, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        Zb zb;
        zb.sendAll({"tempo 600", "beats 4"});
        zb.sendAll(c.messages);
        host::dsp_start(44100, kN);
        zb.send("onOff 1");
        zb.run(5 * 4410 / kN + 10);
        std::vector<Click> clicks = zb.clicks();
        ASSERT_EQ(clicks.size(), 6u) << c.what;
        std::vector<int> outlets;
        for (std::size_t i = 0; i < clicks.size(); ++i)
        {
            EXPECT_EQ(clicks[i].start, i == 0 ? 0 : static_cast<long>(i) * 4410 - 1) << c.what;
            outlets.push_back(clicks[i].outlet);
        }
        EXPECT_EQ(outlets, c.outlets) << c.what;
    }
}

TEST_F(ZbTest, TempoAndBarChangesTakeEffectAtTheNextBeat)
{
    Zb zb;
    zb.sendAll({"tempo 600"});
    host::dsp_start(44100, kN);
    zb.send("onOff 1");
    zb.run(5 * 4410 / kN + 2); // beats 1 to 5
    ASSERT_EQ(zb.beats(), (std::vector<long>{1, 2, 3, 4, 5}));

    // The counter above the new bar's length wraps at the next beat; the phase runs on
    // into the new period.
    zb.sendAll({"beats 4", "tempo 300"});
    zb.run(2 * 8820 / kN + 2);
    EXPECT_EQ(zb.beats(), (std::vector<long>{1, 2, 3, 4, 5, 1, 2}));
    const std::vector<Click> clicks = zb.clicks();
    ASSERT_EQ(clicks.size(), 8u);
    EXPECT_EQ(clicks[6].start, 5 * 4410 + 8820 - 1);
    EXPECT_EQ(clicks[7].start, 5 * 4410 + 2 * 8820 - 1);
}

TEST_F(ZbTest, TempoIsAtLeastOneBeatAMinuteAndAtMostOneAVector)
{
    {
        // 1 bpm: 2,646,000 samples to the first beat.
        Zb zb;
        zb.send("tempo 0");
        host::dsp_start(44100, kN);
        zb.send("onOff 1");
        zb.run(2646000 / kN, false);
        EXPECT_TRUE(zb.beats().empty());
        zb.run(1, false);
        EXPECT_EQ(zb.beats(), std::vector<long>{1});
    }
    {
        // Faster than the sample rate: a beat in every vector; two beats before the
        // scheduler runs send the later number twice.
        Zb zb;
        zb.sendAll({"tempo 2147483647", "beats 3"});
        host::dsp_start(44100, kN);
        zb.send("onOff 1");
        zb.run(3);
        EXPECT_EQ(zb.beats(), (std::vector<long>{1, 2, 3}));
        host::dsp_tick();
        host::dsp_tick();
        host::run_scheduler();
        EXPECT_EQ(zb.beats(), (std::vector<long>{1, 2, 3, 2, 2}));
    }
    {
        // Below 67 Hz the rise and the fall have no samples.
        Zb zb;
        zb.send("tempo 1");
        host::dsp_start(50, kN);
        zb.send("onOff 1");
        zb.run(2);
        EXPECT_EQ(zb.samples[0][0], 1.0f);
        EXPECT_EQ(zb.samples[0][1], 1.0f);
        EXPECT_EQ(zb.samples[0][2], 0.0f);
    }
}

TEST_F(ZbTest, EachMetronomeSendsItsOwnBeatNumbers)
{
    Zb three;
    Zb two;
    three.sendAll({"tempo 600", "beats 3"});
    two.sendAll({"tempo 600", "beats 2"});
    host::dsp_start(44100, kN);
    three.send("onOff 1");
    two.send("onOff 1");
    three.run(4 * 4410 / kN + 2); // runs the chain of both
    EXPECT_EQ(three.beats(), (std::vector<long>{1, 2, 3, 1}));
    EXPECT_EQ(two.beats(), (std::vector<long>{1, 2, 1, 2}));
}

TEST_F(ZbTest, NeedsItsFirstOutletConnectedAndStopsWhenSwitchedOff)
{
    {
        Zb zb(false);
        host::dsp_start(44100, kN);
        zb.sendAll({"tempo 6000", "onOff 1"});
        zb.run(100);
        EXPECT_TRUE(zb.beats().empty());
        EXPECT_TRUE(zb.clicks().empty());
    }
    {
        Zb zb;
        zb.sendAll({"tempo 600"});
        host::dsp_start(44100, kN);
        zb.send("onOff 1");
        zb.run(80);
        zb.send("onOff 0");
        zb.run(200);
        EXPECT_EQ(zb.beats(), std::vector<long>{1});
        EXPECT_EQ(zb.clicks().size(), 2u);
    }
}

TEST_F(ZbTest, FreeingAMetronomeDropsItsPendingBeat)
{
    Zb zb;
    zb.send("tempo 2147483647");
    host::dsp_start(44100, kN);
    zb.send("onOff 1");
    host::dsp_tick();
    ASSERT_EQ(host::scheduled_count(), 1);
    host::free_object(zb.x);
    zb.x = nullptr;
    EXPECT_EQ(host::run_scheduler(), 0);
}
