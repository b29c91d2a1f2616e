// hwn~ as a patch sees it: loaded from its bundle through the host layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

using namespace utilitytest;

const long kN = kVector;
const int kPeaksOutlet = 5;
const float kCentre = 0.707107f;  // the mono gains before any "sp"
const float kSpeaker = 0.292893f; // the speaker gains before any "spq" or "cg"

class Hwn : public PluginBox
{
public:
    // The inputs fed (a NaN second input: none), the input count on inlet 3, and
    // every output probed.
    explicit Hwn(float in1 = 0.5f, float in2 = 0.25f, float count = 1.0f) : PluginBox("hwn~")
    {
        if (x == nullptr)
            return;
        feed(0, in1);
        if (!std::isnan(in2))
            feed(1, in2);
        feed(2, count);
        for (int k = 0; k < 4; ++k)
            host::probe_outlet(x, k);
    }
    std::vector<float> outputs() const { return PluginBox::outputs(4); }
    std::vector<std::vector<long>> peaks() const
    {
        for (const host::OutletMessage& m : host::outlet_log(x, kPeaksOutlet))
            EXPECT_STREQ(m.selector->s_name, "peaks");
        return sent(kPeaksOutlet);
    }
};

using HwnTest = QuietConsoleTest;

using Rows = std::vector<std::vector<long>>;
const Rows kSilentList = {{-70, -70, -70, -70}};

} // namespace

TEST_F(HwnTest, LoadsWithItsBannerInletsAndOutlets)
{
    Hwn hwn;
    ASSERT_NE(hwn.x, nullptr);
    EXPECT_THAT(testsupport::postLines(), testing::Contains("hwn~ (built Apr 18 2009 21:33:05)"));
    EXPECT_EQ(host::inlet_count(hwn.x), 3);
    ASSERT_EQ(host::outlet_count(hwn.x), 7);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(host::outlet_is_signal(hwn.x, j), j < 4) << j;
    for (const char* m : {"ins 2", "state 1", "clearpeaks", "cg 0 0.5", "spq 0 0", "sp 4 1"})
        EXPECT_TRUE(hwn.send(m)) << m;
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(HwnTest, RoutesOneOrTwoInputsToTwoOrFourOutputs)
{
    const float none = NAN; // no second input connected
    const float pr = 0.916148f, ps = 0.400839f;
    struct Case
    {
        const char* what;
        float in2, count;
        std::vector<std::string> messages;
        std::vector<float> outputs;
    } cases[] = {
        {"one input, centred", 0.25f, 1.0f, {"opt 2"}, {0.5f * kCentre, 0.5f * kCentre, 0, 0}},
        {"1.9 inputs are one", 0.25f, 1.9f, {"opt 2"}, {0.5f * kCentre, 0.5f * kCentre, 0, 0}},
        {"one input panned", 0.25f, 1.0f, {"opt 2", "sp 10 5"}, {0.5f * ps, 0.5f * pr, 0, 0}},
        {"two inputs, towards the right",
         0.25f,
         2.0f,
         {"opt 2", "sp 10 5"},
         {0.5f * pr + 0.0f, 0.25f * pr + 0.5f * ps, 0, 0}},
        {"2.9 inputs, full left",
         0.25f,
         2.9f,
         {"opt 2", "sp 10 -10"},
         {0.5f * kCentre + 0.25f * kCentre, 0.25f * kCentre + 0.0f, 0, 0}},
        {"two inputs, the second unconnected is silence",
         none,
         2.0f,
         {"opt 2", "sp 10 5"},
         {0.5f * pr, 0.5f * ps, 0, 0}},
        {"four speakers take the first input only",
         0.25f,
         2.0f,
         {"opt 0"},
         {0.5f * kSpeaker, 0.5f * kSpeaker, 0.5f * kSpeaker, 0.5f * kSpeaker}},
        {"the low 16 bits of opt",
         0.25f,
         1.0f,
         {"opt 65538"},
         {0.5f * kCentre, 0.5f * kCentre, 0, 0}},
        {"no inputs", 0.25f, 0.0f, {"opt 4"}, {0, 0, 0, 0}},
        {"three inputs are none", 0.25f, 3.0f, {"opt 4"}, {0, 0, 0, 0}},
        {"a negative count is none", 0.25f, -1.0f, {"opt 2"}, {0, 0, 0, 0}},
        {"a huge count is none", 0.25f, 1e10f, {"opt 2"}, {0, 0, 0, 0}},
        {"a NaN count is none", 0.25f, NAN, {"opt 2"}, {0, 0, 0, 0}},
        {"blank", 0.25f, 1.0f, {"b 1"}, {0, 0, 0, 0}},
        {"ins is overwritten by inlet 3", 0.25f, 0.0f, {"ins 1"}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Every case starts from four sounding outputs, so clearing shows.
        Hwn hwn(0.5f, c.in2, 1.0f);
        hwn.sendAll({"b 0", "opt 4"});
        host::dsp_start(44100, kN);
        host::dsp_tick();
        ASSERT_EQ(hwn.outputs()[3], 0.5f * kSpeaker) << c.what;
        hwn.feed(2, c.count);
        hwn.sendAll(c.messages);
        host::dsp_tick();
        EXPECT_EQ(hwn.outputs(), c.outputs) << c.what;
    }
}

// Gains bounded to 1000 still multiply along a chain of objects: every output holds a
// finite value.
TEST_F(HwnTest, OutputsStayFiniteWhateverTheInputsAndGains)
{
    struct Case
    {
        const char* what;
        float in1, in2, count;
        std::vector<std::string> messages;
        std::vector<float> outputs;
    } cases[] = {
        {"four speakers",
         1e36f,
         0.0f,
         1.0f,
         {"opt 0", "cg 0 1000", "cg 1 0.5"},
         {FLT_MAX, 5e35f, 0.292893f * 1e36f, 0.292893f * 1e36f}},
        {"a stereo pair",
         -FLT_MAX,
         -FLT_MAX,
         2.0f,
         {"opt 2", "sp 10 -10"},
         {-FLT_MAX, -FLT_MAX * kCentre, 0, 0}},
        {"no value at all", INFINITY, -INFINITY, 2.0f, {"opt 2", "sp 10 -10"}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Hwn hwn(c.in1, c.in2, c.count);
        hwn.sendAll({"b 0"});
        hwn.sendAll(c.messages);
        host::dsp_start(44100, kN);
        host::dsp_tick();
        EXPECT_EQ(hwn.outputs(), c.outputs) << c.what;
    }
}

TEST_F(HwnTest, SpeakerGainsFollowAPointOrAreSetOneByOne)
{
    // The gain rule in double precision: 1 - sqrt(d / 2) for a speaker d away, at least 0.
    auto expected = [](double x, double y)
    {
        const double pi = std::acos(-1.0);
        std::vector<double> gains;
        for (double a : {0.75 * pi, 0.25 * pi, -0.75 * pi, -0.25 * pi})
            gains.push_back(
                std::max(0.0, 1.0 - std::sqrt(std::hypot(x - std::cos(a), y - std::sin(a)) / 2)));
        return gains;
    };
    struct Point
    {
        float x, y;
    } points[] = {{0, 0}, {0.5f, -0.25f}, {-1, 0}, {0.6f, 0.6f}, {5, 5}};
    for (const Point& p : points)
    {
        Hwn hwn(1.0f);
        hwn.sendAll({"b 0", "opt 4"});
        host::send(hwn.x, "spq", {host::float_atom(p.x), host::float_atom(p.y)});
        host::dsp_start(44100, kN);
        host::dsp_tick();
        const std::vector<float> got = hwn.outputs();
        const std::vector<double> want = expected(p.x, p.y);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-6) << p.x << "," << p.y << " speaker " << k + 1;
    }

    // Exactly at speaker 2, as the single-precision angle puts it.
    const float c45 = cosf(0.78539824f), s45 = sinf(0.78539824f);
    Hwn hwn(1.0f);
    host::send(hwn.x, "spq", {host::float_atom(c45), host::float_atom(s45)});
    hwn.sendAll({"b 0", "opt 4"});
    host::dsp_start(44100, kN);
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs()[1], 1.0f) << "exactly at speaker 2";
    EXPECT_EQ(hwn.outputs()[2], 0.0f) << "opposite it";

    hwn.sendAll({"cg 0 0.75", "cg 1 -0.5", "cg 4 1", "cg -1 1"});
    host::send(hwn.x, "cg", {host::long_atom(3), host::float_atom(NAN)});
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs(), (std::vector<float>{0.75f, 0, 0, 0}));
    host::send(hwn.x, "spq", {host::float_atom(NAN), host::float_atom(0)});
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs(), (std::vector<float>{0, 0, 0, 0})) << "a NaN position";
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(HwnTest, StereoPanRefusesRangesBelowOneAndClampsPositions)
{
    Hwn hwn(0.5f, 0.25f, 2.0f);
    hwn.sendAll({"b 0", "opt 2", "sp 10 5"});
    host::dsp_start(44100, kN);
    host::dsp_tick();
    const std::vector<float> right = hwn.outputs();

    hwn.sendAll({"sp 0 0", "sp -3 1"});
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs(), right) << "unchanged";
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"hwn~: sp: range 0 is not above 0",
                                                      "hwn~: sp: range -3 is not above 0"}));

    hwn.send("sp 10 10");
    host::dsp_tick();
    const std::vector<float> end = hwn.outputs();
    hwn.send("sp 10 -10");
    hwn.send("sp 10 9223372036854775807");
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs(), end);
}

TEST_F(HwnTest, MetersItsOutputsFiveTimesASecond)
{
    Hwn hwn;
    hwn.sendAll({"b 0", "opt 2"});
    host::dsp_start(44100, kN);
    // Every 8820 samples: the 138th vector.
    ticks(137);
    host::run_scheduler();
    EXPECT_TRUE(hwn.peaks().empty());
    host::dsp_tick();
    host::run_scheduler();
    EXPECT_EQ(hwn.peaks(), (Rows{{-18, -18}})); // 0.5 x 0.707107

    hwn.send("opt 4");
    ticks(138);
    host::run_scheduler();
    EXPECT_EQ(hwn.peaks().back(), (std::vector<long>{-33, -33, -33, -33})); // 0.5 x 0.292893

    host::outlet_log_clear();
    hwn.send("clearpeaks");
    host::run_scheduler();
    EXPECT_EQ(hwn.peaks(), kSilentList);

    // Blank: nothing more goes out.
    host::outlet_log_clear();
    hwn.send("b 1");
    ticks(300);
    host::run_scheduler();
    EXPECT_TRUE(hwn.peaks().empty());
}

TEST_F(HwnTest, TheInitialModeMetersNoChannelButSendsTwoSilentValues)
{
    Hwn hwn;
    hwn.send("b 0");
    host::dsp_start(44100, kN);
    ticks(138);
    host::run_scheduler();
    EXPECT_EQ(hwn.peaks(), (Rows{{-70, -70}}));
}

TEST_F(HwnTest, ADisabledPannerSendsTheSilentListOnceBesideARunningOne)
{
    Hwn quiet;
    Hwn running;
    for (Hwn* h : {&quiet, &running})
        h->sendAll({"b 0", "opt 2"});
    host::dsp_start(44100, kN);
    ticks(2);
    host::set_disabled(quiet.x, true);
    ticks(20);
    host::run_scheduler();
    EXPECT_EQ(quiet.peaks(), kSilentList);
    EXPECT_EQ(quiet.outputs()[0], 0.0f) << "the host silences a disabled object's outlets";
    EXPECT_TRUE(running.peaks().empty());
}

TEST_F(HwnTest, NeedsInlets1And3AndEveryOutletConnected)
{
    // -1: every connection; otherwise the inlet (0-2) or outlet (3-6) left out.
    for (int missing : {-1, 0, 2, 3, 4, 5, 6})
    {
        PluginBox hwn("hwn~");
        for (int i = 0; i < 3; ++i)
            if (i != missing)
                hwn.feed(i, 1.0f);
        for (int k = 0; k < 4; ++k)
            if (k + 3 != missing)
                host::probe_outlet(hwn.x, k);
        hwn.sendAll({"b 0", "opt 2"});
        host::dsp_start(44100, kN);
        ticks(138);
        host::run_scheduler();
        EXPECT_EQ(hwn.outputs(1)[0] != 0.0f, missing == -1) << missing;
        EXPECT_EQ(hwn.sent(kPeaksOutlet).empty(), missing != -1) << missing;
    }
}

TEST_F(HwnTest, FreeingAPannerDropsItsPendingMeterList)
{
    Hwn hwn;
    hwn.sendAll({"b 0", "opt 2"});
    host::dsp_start(44100, kN);
    ticks(138);
    ASSERT_EQ(host::scheduled_count(), 1);
    host::free_object(hwn.x);
    hwn.x = nullptr;
    EXPECT_EQ(host::run_scheduler(), 0);
}
