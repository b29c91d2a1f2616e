// vdm~ as a patch sees it: loaded from its bundle through the host layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

using namespace utilitytest;

const long kN = kVector;
const int kCountOutlet = 4;
// Left-to-right outlet numbers of the meter lists.
int preOutlet(int track)
{
    return 5 + 2 * track;
}
int postOutlet(int track)
{
    return 6 + 2 * track;
}
const int kMasterPre = 17;
const int kMasterPost = 18;

// Inlet i carries (i + 1) / 16 unless a test feeds it otherwise: every channel of
// every track can be told apart, and products with the faders used stay exact.
float inletValue(int i)
{
    return (i + 1) / 16.0f;
}

class Vdm : public PluginBox
{
public:
    // Inlets 0 .. fed - 1 carry their values; the rest are unconnected.
    explicit Vdm(int fed = 24) : PluginBox("vdm~")
    {
        for (int i = 0; x != nullptr && i < fed; ++i)
            feed(i, inletValue(i));
    }
    std::vector<float> outputs() const { return PluginBox::outputs(4); }
    std::vector<long> counts() const
    {
        std::vector<long> values;
        for (const std::vector<long>& row : sent(kCountOutlet))
            values.push_back(row.at(0));
        return values;
    }
};

using VdmTest = QuietConsoleTest;

} // namespace

TEST_F(VdmTest, LoadsWithItsBannerInletsAndOutlets)
{
    Vdm vdm;
    ASSERT_NE(vdm.x, nullptr);
    EXPECT_THAT(testsupport::postLines(), testing::Contains("vdm~ (built Apr 18 2009 21:32:53)"));
    EXPECT_EQ(host::inlet_count(vdm.x), 24);
    ASSERT_EQ(host::outlet_count(vdm.x), 19);
    for (int j = 0; j < 19; ++j)
        EXPECT_EQ(host::outlet_is_signal(vdm.x, j), j < 4) << j;
    EXPECT_TRUE(vdm.send("state"));
    EXPECT_TRUE(vdm.send("clearpeaks"));
    EXPECT_TRUE(vdm.send("fader 2 0.5"));
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(VdmTest, ReportsTheOutputsInUseAfterEveryOnAndSpat)
{
    struct Case
    {
        std::vector<std::string> messages;
        std::vector<long> counts;
    } cases[] = {
        {{"on 6 1"}, {0}},                                          // no track on
        {{"on 6 1", "on 0 1"}, {0, 2}},                             // track 1 is stereo
        {{"on 0 1"}, {0}},                                          // the master is off
        {{"on 3 1", "on 6 1"}, {0, 2}},                             // mono counts as two
        {{"on 3 1", "on 5 1", "on 6 1", "spat 3 4"}, {0, 0, 2, 4}}, // tracks 4 and 6
        {{"on 6 1", "on 0 1", "spat 0 4", "spat 0 2", "spat 0 2"}, {0, 2, 4, 2, 2}},
        {{"on 6 1", "on 0 1", "spat 0 3", "spat 0 4", "spat 0 3"}, {0, 2, 2, 4, 2}},
        {{"on 6 1", "spat 2 4", "on 2 1", "on 2 0"}, {0, 0, 4, 0}},
        {{"on 6 1", "on 0 1", "on 6 0", "on 6 1"}, {0, 2, 0, 2}},
    };
    for (const Case& c : cases)
    {
        Vdm vdm;
        vdm.sendAll(c.messages);
        EXPECT_EQ(vdm.counts(), c.counts) << c.messages.back();
    }
}

TEST_F(VdmTest, MixesTracksIntoTwoOrFourOutputs)
{
    auto v = inletValue;
    struct Case
    {
        const char* what;
        std::vector<std::string> messages;
        std::vector<float> outputs;
    } cases[] = {
        {"mono track 4 on both outputs",
         {"on 3 1", "fader 3 0.5"},
         {0.5f * v(12), 0.5f * v(12), 0, 0}},
        {"stereo track 1", {"on 0 1", "fader 0 0.5"}, {0.5f * v(0), 0.5f * v(1), 0, 0}},
        {"quad track 2 into four",
         {"spat 1 4", "on 1 1", "fader 1 0.25"},
         {0.25f * v(4), 0.25f * v(5), 0.25f * v(6), 0.25f * v(7)}},
        {"stereo and mono summed",
         {"on 0 1", "fader 0 0.5", "on 3 1", "fader 3 0.25"},
         {0.5f * v(0) + 0.25f * v(12), 0.5f * v(1) + 0.25f * v(12), 0, 0}},
        {"stereo reaches outputs 1 and 2 only",
         {"on 0 1", "fader 0 0.5", "spat 1 4", "on 1 1", "fader 1 0.25"},
         {0.5f * v(0) + 0.25f * v(4), 0.5f * v(1) + 0.25f * v(5), 0.25f * v(6), 0.25f * v(7)}},
        {"the master fader scales every track",
         {"on 0 1", "fader 0 1", "fader 6 0.5"},
         {0.5f * v(0), 0.5f * v(1), 0, 0}},
        {"the master fader applies to faders set after it",
         {"fader 6 0.5", "on 0 1", "fader 0 0.5"},
         {0.25f * v(0), 0.25f * v(1), 0, 0}},
        {"zero and negative gains are left out",
         {"on 0 1", "fader 0 0", "on 1 1", "fader 1 -1", "on 3 1", "fader 3 0.5"},
         {0.5f * v(12), 0.5f * v(12), 0, 0}},
        {"a track that is off is left out",
         {"on 0 1", "fader 0 1", "on 0 0", "on 5 1", "fader 5 1"},
         {v(20), v(21), 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vdm vdm;
        vdm.send("fader 6 1");
        vdm.send("on 6 1");
        vdm.sendAll(c.messages);
        host::dsp_start(44100, kN);
        host::dsp_tick();
        EXPECT_EQ(vdm.outputs(), c.outputs) << c.what;
    }
}

TEST_F(VdmTest, OutputsNoTrackReachesAreCleared)
{
    Vdm vdm;
    vdm.sendAll({"fader 6 1", "on 6 1", "spat 1 4", "on 1 1", "fader 1 1"});
    host::dsp_start(44100, kN);
    host::dsp_tick();
    ASSERT_EQ(vdm.outputs()[3], inletValue(7));

    for (const char* silencing : {"on 1 0", "on 6 0", "fader 6 0"})
    {
        vdm.sendAll({"fader 6 1", "on 6 1", "on 1 1"});
        host::dsp_tick();
        ASSERT_EQ(vdm.outputs()[3], inletValue(7));
        vdm.send(silencing);
        host::dsp_tick();
        EXPECT_EQ(vdm.outputs(), (std::vector<float>{0, 0, 0, 0})) << silencing;
    }
}

// Faders bounded to 1000 still multiply along a chain of mixers; every output holds a
// finite value, and one that is finite keeps its bits.
TEST_F(VdmTest, OutputsStayFiniteWhateverTheInputsAndFaders)
{
    const float inf = INFINITY;
    struct Case
    {
        const char* what;
        float in0, in1; // track 1's two channels
        std::vector<float> outputs;
    } cases[] = {
        {"finite products keep their bits", 1e9f, -3e20f, {1e9f * 1e6f, -3e20f * 1e6f, 0, 0}},
        {"beyond the largest float", 1e33f, -FLT_MAX, {FLT_MAX, -FLT_MAX, 0, 0}},
        {"infinite inputs", inf, -inf, {FLT_MAX, -FLT_MAX, 0, 0}},
        {"no value at all", NAN, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vdm vdm;
        vdm.feed(0, c.in0);
        vdm.feed(1, c.in1);
        vdm.sendAll({"fader 6 1000", "on 6 1", "on 0 1", "fader 0 1000"});
        host::dsp_start(44100, kN);
        host::dsp_tick();
        EXPECT_EQ(vdm.outputs(), c.outputs) << c.what;
    }
    // Two tracks that meet at infinities of opposite signs have no sum: 0.
    Vdm vdm;
    vdm.feed(0, 1e36f);
    vdm.feed(4, -1e36f);
    vdm.sendAll({"fader 6 1000", "on 6 1", "on 0 1", "fader 0 1000", "on 1 1", "fader 1 1000"});
    host::dsp_start(44100, kN);
    host::dsp_tick();
    EXPECT_EQ(vdm.outputs()[0], 0.0f);
}

// Seven mixers in a row at fader 1000, fed what a drone at level 1000 can give: the
// last still holds the largest float, not an infinity.
TEST_F(VdmTest, AChainOfMixersAtTheirLargestFadersStaysFinite)
{
    std::vector<std::unique_ptr<Vdm>> chain;
    for (int k = 0; k < 7; ++k)
    {
        chain.push_back(std::make_unique<Vdm>(0));
        Vdm& m = *chain.back();
        m.sendAll({"on 0 1", "on 6 1", "fader 0 1000", "fader 6 1000", "spat 0 1"});
        if (k == 0)
            for (int i = 0; i < 4; ++i)
                m.feed(i, -1e9f);
        else
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(host::connect(chain[k - 1]->x, 0, m.x, i));
    }
    host::dsp_start(44100, kN);
    host::dsp_tick();
    EXPECT_EQ(chain.back()->outputs(), (std::vector<float>{-FLT_MAX, -FLT_MAX, 0, 0}));
}

TEST_F(VdmTest, MetersTrackAndMasterBeforeAndAfterTheirFaders)
{
    Vdm vdm;
    vdm.feed(0, 2.0f);
    vdm.feed(1, 0.5f);
    vdm.feed(12, 0.25f);
    vdm.sendAll({"on 0 1", "fader 0 0.5", "on 3 1", "fader 3 1", "fader 6 0.5", "on 6 1"});
    host::dsp_start(44100, kN);

    // A measurement once 5512 samples have passed: the 87th vector.
    ticks(86);
    host::run_scheduler();
    for (int j = 5; j < 19; ++j)
        ASSERT_TRUE(vdm.sent(j).empty()) << j;
    host::dsp_tick();
    host::run_scheduler();

    using Rows = std::vector<std::vector<long>>;
    EXPECT_EQ(vdm.sent(preOutlet(0)), (Rows{{20, -12}}));   // 2.0 and 0.5
    EXPECT_EQ(vdm.sent(postOutlet(0)), (Rows{{0, -24}}));   // the track fader's 0.5 only
    EXPECT_EQ(vdm.sent(preOutlet(3)), (Rows{{-24, -24}}));  // mono: one value twice
    EXPECT_EQ(vdm.sent(postOutlet(3)), (Rows{{-24, -24}})); //
    EXPECT_EQ(vdm.sent(kMasterPost), (Rows{{-8, -24}}));    // 0.625 and 0.25 out
    EXPECT_EQ(vdm.sent(kMasterPre), (Rows{{6, -12}}));      // the outputs over the master's 0.5
    for (int track : {1, 2, 4, 5})
        EXPECT_TRUE(vdm.sent(preOutlet(track)).empty() && vdm.sent(postOutlet(track)).empty())
            << "track " << track << " is off";
    EXPECT_STREQ(host::outlet_log(vdm.x, kMasterPre).at(0).selector->s_name, "peaks");

    // A quad track and four outputs give four values; the next list comes 87 vectors on.
    vdm.sendAll({"spat 0 4", "on 3 0"});
    ticks(86);
    host::run_scheduler();
    EXPECT_EQ(vdm.sent(preOutlet(0)).size(), 1u);
    host::dsp_tick();
    host::run_scheduler();
    EXPECT_EQ(vdm.sent(preOutlet(0)).back(), (std::vector<long>{20, -12, -29, -24}));
    EXPECT_EQ(vdm.sent(kMasterPost).back().size(), 4u);
    EXPECT_EQ(vdm.sent(preOutlet(3)).size(), 1u);

    // With the master off the counter runs on but nothing goes out.
    vdm.send("on 6 0");
    ticks(200);
    host::run_scheduler();
    EXPECT_EQ(vdm.sent(kMasterPost).size(), 2u);
}

TEST_F(VdmTest, MeterValuesOfSilenceNegativeAndHugePeaksAreDefined)
{
    Vdm vdm;
    // A signal too loud for the largest fader.
    vdm.feed(0, 1e36f);
    vdm.feed(1, 0.0f);
    vdm.feed(4, 0.5f);
    vdm.feed(5, 0.5f);
    vdm.sendAll({"on 0 1", "fader 0 1000", "on 1 1", "fader 1 -0.5", "fader 6 0", "on 6 1"});
    host::dsp_start(44100, kN);
    ticks(87);
    host::run_scheduler();
    using Rows = std::vector<std::vector<long>>;
    EXPECT_EQ(vdm.sent(preOutlet(0)), (Rows{{2399, -70}}));  // 36 x 66.66666, truncated
    EXPECT_EQ(vdm.sent(postOutlet(0)), (Rows{{2568, -70}})); // an infinite product
    EXPECT_EQ(vdm.sent(postOutlet(1)), (Rows{{-70, -70}}));  // below zero
    EXPECT_EQ(vdm.sent(kMasterPre), (Rows{{-70, -70}}));     // the master fader at 0
    EXPECT_EQ(vdm.outputs(), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(VdmTest, ClearpeaksSendsTheSilentListsOncePerMeterUpdate)
{
    Vdm first;
    Vdm second;
    for (Vdm* v : {&first, &second})
        v->sendAll({"on 0 1", "fader 0 1", "fader 6 1", "on 6 1"});
    host::dsp_start(44100, kN);

    first.send("clearpeaks"); // a new object's meters count as clear
    for (int j = 5; j < 19; ++j)
        ASSERT_TRUE(first.sent(j).empty());

    ticks(87);
    host::run_scheduler();
    host::outlet_log_clear();
    first.send("clearpeaks");
    for (int j = 5; j < 19; ++j)
        EXPECT_EQ(first.sent(j), (std::vector<std::vector<long>>{{-70, -70, -70, -70}})) << j;
    first.send("clearpeaks");
    EXPECT_EQ(first.sent(5).size(), 1u);

    // Each object keeps its own flag: a third object's creation and the first's
    // clearing leave the second armed.
    Vdm third;
    second.send("clearpeaks");
    EXPECT_EQ(second.sent(kMasterPost).size(), 1u);
}

TEST_F(VdmTest, ADisabledMixerIsSilentAndLeavesItsMeterCountAlone)
{
    Vdm vdm;
    vdm.sendAll({"on 0 1", "fader 0 1", "fader 6 1", "on 6 1"});
    host::dsp_start(44100, kN);
    ticks(40);
    host::set_disabled(vdm.x, true);
    vdm.send("on 6 0");
    ticks(100);
    host::run_scheduler();
    EXPECT_EQ(vdm.outputs()[0], 0.0f) << "the host silences a disabled object's outlets";
    EXPECT_TRUE(vdm.sent(kMasterPost).empty());

    host::set_disabled(vdm.x, false);
    vdm.send("on 6 1");
    ticks(46);
    host::run_scheduler();
    EXPECT_TRUE(vdm.sent(kMasterPost).empty());
    host::dsp_tick();
    host::run_scheduler();
    EXPECT_EQ(vdm.sent(kMasterPost).size(), 1u);
}

TEST_F(VdmTest, NeedsItsFirstFourInletsConnected)
{
    Vdm vdm(3);
    vdm.sendAll({"on 0 1", "fader 0 1", "fader 6 1", "on 6 1"});
    host::dsp_start(44100, kN);
    ticks(100);
    host::run_scheduler();
    EXPECT_EQ(vdm.outputs(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(vdm.sent(kMasterPost).empty());
}

TEST_F(VdmTest, IndicesOutOfRangeChangeNothing)
{
    Vdm vdm;
    vdm.sendAll({"on 0 1", "fader 0 0.5", "fader 6 1", "on 6 1"});
    host::console_clear();
    host::outlet_log_clear();
    vdm.sendAll(
        {"fader 7 1", "fader -1 1", "spat 6 4", "spat -1 4", "on 7 1", "on -1 0", "on 1000000 1"});
    EXPECT_TRUE(vdm.counts().empty());
    EXPECT_EQ(errorLines(), (std::vector<std::string>{
                                "vdm~: fader: 7 is not 0 to 6", "vdm~: fader: -1 is not 0 to 6",
                                "vdm~: spat: track 6 is not 0 to 5",
                                "vdm~: spat: track -1 is not 0 to 5", "vdm~: on: 7 is not 0 to 6",
                                "vdm~: on: -1 is not 0 to 6", "vdm~: on: 1000000 is not 0 to 6"}));
    host::dsp_start(44100, kN);
    host::dsp_tick();
    EXPECT_EQ(vdm.outputs(),
              (std::vector<float>{0.5f * inletValue(0), 0.5f * inletValue(1), 0, 0}));
    vdm.send("on 0 1");
    EXPECT_EQ(vdm.counts(), std::vector<long>{2}) << "the count is still 2";
}

TEST_F(VdmTest, FreeingAMixerDropsItsPendingMeterLists)
{
    Vdm vdm;
    vdm.sendAll({"on 0 1", "fader 0 1", "fader 6 1", "on 6 1"});
    host::dsp_start(44100, kN);
    ticks(87);
    ASSERT_EQ(host::scheduled_count(), 1);
    host::free_object(vdm.x);
    vdm.x = nullptr;
    EXPECT_EQ(host::run_scheduler(), 0);
}
