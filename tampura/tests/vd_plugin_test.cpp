// vd~ as a patch sees it: loaded from its bundle through the host layer.
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "toolkit/MeterValue.h"

using namespace testsupport;

namespace
{

const int kN = 64;
const float kChannelGain = 0.292893f;

class Vd
{
public:
    explicit Vd(int connected = 4)
    {
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("vd~");
        if (x != nullptr)
            for (int j = 0; j < connected; ++j)
                host::probe_outlet(x, j);
    }
    // A message as a box text, "oofs 0 1".
    bool send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        return host::send(x, selector, host::words_atoms(words));
    }
    std::vector<float> outlet(int j) const
    {
        const float* v = host::outlet_vector(x, j);
        return v ? std::vector<float>(v, v + kN) : std::vector<float>();
    }
    // The "peaks" lists sent so far, as their integer values.
    std::vector<std::vector<long>> peaks() const
    {
        std::vector<std::vector<long>> lists;
        for (const host::OutletMessage& m : host::outlet_log(x, 5))
        {
            EXPECT_STREQ(m.selector->s_name, "peaks");
            std::vector<long> values;
            for (const t_atom& a : m.atoms)
                values.push_back(atom_getlong(&a));
            lists.push_back(values);
        }
        return lists;
    }

    t_object* x;
};

struct VdTest : testing::Test
{
    void SetUp() override
    {
        host::set_console_echo({});
        constant = dir.file("constant.wav");
        pulse = dir.file("pulse.wav");
        stereo = dir.file("stereo.wav");
        ramp = dir.file("ramp.wav");
        ASSERT_TRUE(writeWave(constant, 3 * 44100, 1, steady(0.5f)));
        ASSERT_TRUE(writeWave(pulse, 1000, 1, steady(0.5f)));
        ASSERT_TRUE(writeWave(stereo, 3 * 44100, 2, [](int c, int) { return c ? 0.25f : 0.5f; }));
        ASSERT_TRUE(writeWave(ramp, 30000, 1, [](int, int f) { return f / 32768.0f; }));
    }
    static void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            host::dsp_tick();
    }
    static std::vector<float> filled(float v) { return std::vector<float>(kN, v); }

    TempFolder dir;
    std::string constant, pulse, stereo, ramp;
};

} // namespace

TEST_F(VdTest, LoadsWithItsBannerAndOutlets)
{
    Vd vd;
    ASSERT_NE(vd.x, nullptr);
    bool banner = false;
    for (const host::ConsoleLine& line : host::console_lines())
        banner = banner || (line.kind == host::ConsoleLine::Post &&
                            line.text == "vd~ (built Apr 18 2009 21:33:44)");
    EXPECT_TRUE(banner);
    ASSERT_EQ(host::outlet_count(vd.x), 6);
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(host::outlet_is_signal(vd.x, j)) << j;
    EXPECT_FALSE(host::outlet_is_signal(vd.x, 4));
    EXPECT_FALSE(host::outlet_is_signal(vd.x, 5));
    for (const char* m :
         {"clearpeaks", "ds", "ffa 1", "ts 100", "tf 0", "nsfg 0", "ncfg 0", "ntfg 0", "nsfgt 0",
          "ncfgt 0", "ntfgt 0", "q 1", "b 0", "state 1", "opt 0", "cg 0 0.5", "sp 1 0"})
        EXPECT_TRUE(vd.send(m)) << m;
    host::free_object(vd.x);
}

TEST_F(VdTest, ShippedSoundsAndFixturesPlayThroughTheFourOutputs)
{
    Vd vd;
    EXPECT_TRUE(vd.send("sffs 2 ::tampura_middle"));
    EXPECT_TRUE(vd.send("sffs 3 ::tampura_low"));
    EXPECT_TRUE(vd.send("sffs 1 " + constant));
    EXPECT_TRUE(errorLines().empty());
    // String 0 has no sound: string 1 sounds a second into the cycle, from the
    // vector at 44160 on.
    EXPECT_TRUE(vd.send("oofs 0 1"));
    EXPECT_TRUE(vd.send("oofs 1 2")); // any nonzero value is on
    host::dsp_start(44100, kN);
    ticks(690);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(vd.outlet(j), filled(0.0f)) << j;
    host::dsp_tick();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(vd.outlet(j), filled(0.25f * kChannelGain)) << j;

    vd.send("cg 2 -0.5");
    vd.send("cg 1 1.0");
    vd.send("cg 4 1");
    vd.send("cg -1 1");
    vd.send("ffs 1 0.2");
    vd.send("ffa 0.5");
    host::dsp_tick();
    const float w = 0.2f * 0.5f;
    EXPECT_EQ(vd.outlet(0), filled((0.5f * w) * kChannelGain));
    EXPECT_EQ(vd.outlet(1), filled(0.5f * w));
    EXPECT_EQ(vd.outlet(2), filled(0.0f));
    EXPECT_EQ(vd.outlet(3), filled((0.5f * w) * kChannelGain));

    vd.send("b 1");
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(1), filled(0.0f));
    vd.send("b 0");
    vd.send("state 0"); // no effect
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(1), filled(0.5f * w));

    // The shipped sounds play too.
    vd.send("oofs 1 0");
    vd.send("oofs 0 0");
    vd.send("oofs 2 1");
    vd.send("oofs 3 1");
    vd.send("ds");
    ticks(3);
    const std::vector<float> v = vd.outlet(0);
    EXPECT_GT(*std::max_element(v.begin(), v.end()), 0.0f);
}

TEST_F(VdTest, StereoOutputsPanAMonoMixOrMatrixAStereoOne)
{
    Vd vd;
    vd.send("sffs 0 " + constant);
    vd.send("oofs 0 1");
    vd.send("opt 65538"); // the low 16 bits: 2
    host::dsp_start(44100, kN);
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(0), filled(0.25f * 0.707107f));
    EXPECT_EQ(vd.outlet(1), filled(0.25f * 0.707107f));
    EXPECT_EQ(vd.outlet(2), filled(0.0f));
    EXPECT_EQ(vd.outlet(3), filled(0.0f));

    vd.send("sp 10 -10");
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(0), filled(0.25f));
    EXPECT_EQ(vd.outlet(1), filled(0.0f));

    // A stereo sound, even on a string that is off, takes the matrix.
    vd.send("sffs 4 " + stereo);
    vd.send("sffs 0 " + stereo);
    vd.send("sp 10 5");
    host::dsp_tick();
    const float l = 0.5f * 0.5f, r = 0.25f * 0.5f;
    EXPECT_EQ(vd.outlet(0), filled(0.916148f * l + 0.0f * r));
    EXPECT_EQ(vd.outlet(1), filled(0.916148f * r + 0.400839f * l));

    // A sound of four channels plays its first two as a stereo one does.
    const std::string four = dir.file("four.wav");
    ASSERT_TRUE(writeWave(four, 3 * 44100, 4, [](int c, int) { return c == 1 ? 0.25f : 0.5f; }));
    vd.send("sffs 4 " + four);
    vd.send("sffs 0 " + four);
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(0), filled(0.916148f * l + 0.0f * r));
    EXPECT_EQ(vd.outlet(1), filled(0.916148f * r + 0.400839f * l));

    host::console_clear();
    vd.send("sp 0 0");
    vd.send("sp -3 1");
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(1), filled(0.916148f * r + 0.400839f * l)) << "refused, unchanged";
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"vd~: sp: range 0 is not above 0",
                                                      "vd~: sp: range -3 is not above 0"}));
}

TEST_F(VdTest, TuningMessagesMoveThePitch)
{
    // Each case doubles the pitch: the ramp then climbs two frames per sample.
    const std::vector<std::vector<std::string>> cases = {
        {"nsfs 0 12"},
        {"ncfs 0 1200"},
        {"ntfs 0 12000"},
        {"nsfg 12"},
        {"ncfg 1200"},
        {"ntfg 12000"},
        {"nsfgt 12"},
        {"nsfg 7", "nsfgt 5"},
        {"ncfgt 600", "nsfs 0 6"},
        {"ntfgt 6000", "ncfg 600"},
    };
    for (const auto& messages : cases)
    {
        Vd vd;
        vd.send("sffs 0 " + ramp);
        vd.send("oofs 0 1");
        vd.send("cg 0 1");
        for (const std::string& m : messages)
            vd.send(m);
        host::dsp_start(44100, kN);
        host::dsp_tick();
        const std::vector<float> v = vd.outlet(0);
        for (int i = 1; i < kN; ++i)
            ASSERT_NEAR(v[i] - v[i - 1], 0.5f * 2.0f / 32768.0f, 1e-7) << messages[0] << " " << i;
        host::dsp_stop();
        host::free_object(vd.x);
    }
}

TEST_F(VdTest, GapsSpeedAndFuzzPlaceThePlucks)
{
    // The vectors in which string 1's pulse starts, over the first cycles.
    auto onsets = [&](const std::vector<std::string>& messages, int vectors)
    {
        Vd vd;
        vd.send("sffs 1 " + pulse);
        vd.send("oofs 0 1");
        vd.send("oofs 1 1");
        vd.send("nlfs 0 100");
        vd.send("nlfs 1 100");
        for (const std::string& m : messages)
            vd.send(m);
        host::dsp_start(44100, kN);
        std::vector<int> found;
        bool sounding = false;
        for (int i = 0; i < vectors; ++i)
        {
            host::dsp_tick();
            const bool now = vd.outlet(0)[0] != 0.0f;
            if (now && !sounding)
                found.push_back(i);
            sounding = now;
        }
        host::dsp_stop();
        host::free_object(vd.x);
        return found;
    };
    // 100 ms: 4410 samples, the vector from 4416 on; the cycle is 8820 samples.
    EXPECT_EQ(onsets({}, 300), (std::vector<int>{69, 207}));
    EXPECT_EQ(onsets({"ts 50"}, 150), (std::vector<int>{35, 104}));
    // A 25 ms fuzz moves each pluck by up to 25 ms and each cycle by the sum of its
    // four shifts, drawn anew at every wrap.
    const std::vector<int> fuzzy = onsets({"tf 0.1"}, 1400);
    ASSERT_GE(fuzzy.size(), 7u);
    EXPECT_LE(std::abs(fuzzy[0] - 69), 1103 / kN + 1);
    bool moved = false;
    for (size_t c = 1; c < fuzzy.size(); ++c)
    {
        const int interval = fuzzy[c] - fuzzy[c - 1];
        EXPECT_LE(std::abs(interval - 138), 6 * 1103 / kN + 2) << c;
        moved = moved || interval != 138;
    }
    EXPECT_TRUE(moved);
}

TEST_F(VdTest, RestartFadesTheSecondVectorAfterTheMessage)
{
    Vd vd;
    vd.send("sffs 0 " + constant);
    vd.send("oofs 0 1");
    host::dsp_start(44100, kN);
    ticks(100);
    vd.send("ds");
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(0), filled(0.25f * kChannelGain));
    host::dsp_tick();
    for (int i = 0; i < kN; ++i)
    {
        const float fade = static_cast<float>((kN - 1 - i) * (1.0 / kN));
        ASSERT_EQ(vd.outlet(0)[i], ((0.5f * fade) * 0.5f) * kChannelGain) << i;
    }
    host::dsp_tick();
    EXPECT_EQ(vd.outlet(0), filled(0.25f * kChannelGain));
}

TEST_F(VdTest, MeterSendsAboutFiveListsASecond)
{
    struct Case
    {
        double rate;
        int firstVector;
        const char* mode;
        std::vector<long> list;
    } cases[] = {
        {44100, 138, "opt 4", std::vector<long>(4, meterValue(0.25f * kChannelGain))},
        {48000, 151, "opt 4", std::vector<long>(4, meterValue(0.25f * kChannelGain))},
        {44100, 138, "opt 2", std::vector<long>(2, meterValue(0.25f * 0.707107f))},
        {44100, 138, "opt 0", std::vector<long>(2, -70)}, // measures nothing, sends two
    };
    for (const Case& c : cases)
    {
        Vd vd;
        vd.send("sffs 0 " + constant);
        vd.send("oofs 0 1");
        vd.send(c.mode);
        host::dsp_start(c.rate, kN);
        ticks(c.firstVector - 1);
        host::run_scheduler();
        EXPECT_TRUE(vd.peaks().empty()) << c.rate << " " << c.mode;
        host::dsp_tick();
        host::run_scheduler();
        EXPECT_EQ(vd.peaks(), std::vector<std::vector<long>>{c.list}) << c.rate << " " << c.mode;
        ticks(c.firstVector - 1);
        host::run_scheduler();
        EXPECT_EQ(vd.peaks().size(), 1u);
        host::dsp_tick();
        host::run_scheduler();
        EXPECT_EQ(vd.peaks().size(), 2u);

        vd.send("clearpeaks");
        host::run_scheduler();
        EXPECT_EQ(vd.peaks().back(), std::vector<long>(4, -70));
        host::dsp_stop();
        host::free_object(vd.x);
        host::outlet_log_clear();
    }
}

TEST_F(VdTest, ADisabledObjectSendsOneSilentListBesideARunningOne)
{
    Vd running, muted;
    for (Vd* vd : {&running, &muted})
    {
        vd->send("sffs 0 " + constant);
        vd->send("oofs 0 1");
        vd->send("opt 4");
    }
    host::dsp_start(44100, kN);
    ticks(10);
    host::set_disabled(muted.x, true);
    ticks(300);
    host::run_scheduler();
    const std::vector<long> silent(4, -70);
    EXPECT_EQ(muted.peaks(), std::vector<std::vector<long>>{silent});
    EXPECT_EQ(running.peaks().size(), 2u);

    host::set_disabled(muted.x, false);
    ticks(10);
    host::set_disabled(muted.x, true);
    ticks(10);
    host::run_scheduler();
    EXPECT_EQ(muted.peaks(), (std::vector<std::vector<long>>{silent, silent}));
}

TEST_F(VdTest, StaysSilentUntilAllFourOutletsAreConnected)
{
    Vd vd(3);
    vd.send("sffs 0 " + constant);
    vd.send("oofs 0 1");
    vd.send("opt 4");
    host::dsp_start(44100, kN);
    ticks(300);
    host::run_scheduler();
    EXPECT_EQ(vd.outlet(0), filled(0.0f));
    EXPECT_TRUE(vd.peaks().empty());
}

TEST_F(VdTest, BadStringsAndMissingFilesAreReportedAndPlayGoesOn)
{
    Vd vd;
    vd.send("sffs 0 " + constant);
    vd.send("oofs 0 1");
    host::dsp_start(44100, kN);
    host::dsp_tick();
    host::console_clear();
    for (const char* m :
         {"sffs 9 x", "oofs 5 1", "ffs -1 0.5", "nlfs 7 10", "nsfs 5 1", "ncfs 5 1", "ntfs 5 1"})
        vd.send(m);
    vd.send("sffs 1 " + dir.file("missing.wav"));
    vd.send("oofs 1 1");
    const std::vector<std::string> lines = errorLines();
    const std::vector<std::string> expected = {"vd~: sffs: no string 9", "vd~: oofs: no string 5",
                                               "vd~: ffs: no string -1", "vd~: nlfs: no string 7",
                                               "vd~: nsfs: no string 5", "vd~: ncfs: no string 5",
                                               "vd~: ntfs: no string 5"};
    ASSERT_GE(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
    EXPECT_EQ(lines.back(),
              "TampuraSoundFile resource \"" + dir.file("missing.wav") + "\" not found");
    ticks(3);
    EXPECT_EQ(vd.outlet(0), filled(0.25f * kChannelGain));
}

TEST_F(VdTest, VectorsLongerThanThePlayersCountAddNoPerformRoutine)
{
    Vd vd;
    vd.send("sffs 0 " + constant);
    vd.send("oofs 0 1");
    host::dsp_start(44100, 32768);
    EXPECT_EQ(errorLines().back(), "vd~: vector size 32768 is not 1 to 32767");
    host::dsp_tick();
    const float* v = host::outlet_vector(vd.x, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 0.0f);
}
