// vds~ end to end: the module loaded from its bundle, driven through the host layer.
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <string>
#include <vector>

#include "host/runtime.h"

namespace
{

using testsupport::constant;
using testsupport::TempFolder;

const long kVector = 64;

class Vds : public testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("vds~");
        ASSERT_NE(x, nullptr);
        // Constant sounds stay exact through the cross-fade of their loops.
        mono = sound("mono.spcmi", constant(300, 0.5f));
        quiet = sound("quiet.spcmi", constant(300, 0.25f));
        stereo = sound("stereo.spcmi", constant(300, 0.5f), constant(300, -0.5f));
    }

    void TearDown() override
    {
        host::dsp_stop();
        if (x != nullptr)
            host::free_object(x);
    }

    void send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        EXPECT_TRUE(host::send(x, selector, host::words_atoms(words))) << text;
    }

    // Probes the outlets given (all three mix and status outlets by default),
    // starts signal processing and runs one vector.
    void start(std::vector<int> outlets = {0, 1, 2})
    {
        for (int outlet : outlets)
            host::probe_outlet(x, outlet);
        host::dsp_start(44100, kVector);
        host::dsp_tick();
    }

    const float* out(int outlet) { return host::outlet_vector(x, outlet); }
    float status() { return out(2)[0]; }

    // Every sample of the outlet equals value.
    void expectAll(int outlet, float value)
    {
        const float* v = out(outlet);
        ASSERT_NE(v, nullptr);
        for (long i = 0; i < kVector; ++i)
            ASSERT_EQ(v[i], value) << "outlet " << outlet << " sample " << i;
    }

    // An SPCMI file of these frames in the test's folder; its path.
    std::string sound(const std::string& name, const std::vector<float>& left,
                      const std::vector<float>& right = {})
    {
        const std::string path = sounds.file(name);
        EXPECT_TRUE(testsupport::writeSpcmi(path, left, right));
        return path;
    }

    TempFolder sounds;
    t_object* x = nullptr;
    std::string mono, quiet, stereo;
};

TEST_F(Vds, HasFourSignalOutletsThenTheControlOutlet)
{
    EXPECT_EQ(host::inlet_count(x), 1);
    ASSERT_EQ(host::outlet_count(x), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(host::outlet_is_signal(x, i));
    EXPECT_FALSE(host::outlet_is_signal(x, 4));
    bool banner = false;
    for (const auto& line : host::console_lines())
        banner = banner || line.text == "vds~ (built Apr 18 2009 21:34:00)";
    EXPECT_TRUE(banner);
}

struct MixCase
{
    const char* name;
    std::vector<std::string> messages;
    float left, right, status;
};

TEST_F(Vds, MixesThePlayingStringsAndReportsWhere)
{
    // Sounds are set per case below: "M" the mono 0.5 sound, "Q" the mono 0.25
    // sound, "S" the stereo sound (0.5 left, -0.5 right). Levels start at 0.5.
    const MixCase cases[] = {
        {"nothing on", {"sffs 0 M"}, 0.0f, 0.0f, 3.0f},
        {"one mono string", {"sffs 0 M", "oofs 0 1"}, 0.25f, 0.0f, 1.0f},
        {"any nonzero value is on", {"sffs 1 M", "oofs 1 2"}, 0.25f, 0.0f, 1.0f},
        {"two mono strings",
         {"sffs 0 M", "sffs 3 Q", "oofs 0 1", "oofs 3 1", "ffs 3 1"},
         0.5f,
         0.0f,
         1.0f},
        {"general level", {"sffs 0 M", "oofs 0 1", "ffa 0.5"}, 0.125f, 0.0f, 1.0f},
        {"mono then stereo",
         {"sffs 0 Q", "sffs 1 S", "oofs 0 1", "oofs 1 1", "ffs 0 1"},
         0.5f,
         0.0f,
         2.0f},
        {"stereo then mono",
         {"sffs 0 S", "sffs 4 Q", "oofs 0 1", "oofs 4 1"},
         0.375f,
         -0.125f,
         2.0f},
        {"stereo on a string that is off",
         {"sffs 0 M", "sffs 2 S", "oofs 0 1"},
         0.25f,
         0.25f,
         2.0f},
        {"bypassed", {"sffs 0 M", "oofs 0 1", "b 1"}, 0.0f, 0.0f, 3.0f},
        {"bypass lifted", {"sffs 0 M", "oofs 0 1", "b 1", "b 0"}, 0.25f, 0.0f, 1.0f},
        {"switched off again", {"sffs 0 M", "oofs 0 1", "oofs 0 0"}, 0.0f, 0.0f, 3.0f},
        {"state does nothing", {"sffs 0 M", "oofs 0 1", "state 1"}, 0.25f, 0.0f, 1.0f},
    };
    for (const MixCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        host::dsp_stop();
        host::free_object(x);
        x = host::new_object("vds~");
        for (std::string m : c.messages)
        {
            for (auto [letter, path] :
                 {std::pair<char, std::string*>{'M', &mono}, {'Q', &quiet}, {'S', &stereo}})
                if (m.back() == letter && m.rfind("sffs", 0) == 0)
                    m = m.substr(0, m.size() - 1) + *path;
            send(m);
        }
        start();
        expectAll(0, c.left);
        expectAll(1, c.right);
        EXPECT_EQ(status(), c.status);
        for (long i = 1; i < kVector; ++i)
            ASSERT_EQ(out(2)[i], 0.0f);
    }
}

TEST_F(Vds, StringsThatAreOnButStoppedMixNothing)
{
    // Too short to loop: the string takes the sound but never starts.
    const std::string tiny = sound("tiny.spcmi", constant(100, 0.5f));
    testing::internal::CaptureStderr();
    send("sffs 0 " + tiny);
    testing::internal::GetCapturedStderr();
    send("oofs 0 1");
    start();
    EXPECT_EQ(status(), 3.0f);
    expectAll(0, 0.0f);
}

TEST_F(Vds, StaysSilentUntilTheMixAndStatusOutletsAreConnected)
{
    send("sffs 0 " + mono);
    send("oofs 0 1");
    start({0, 1});
    expectAll(0, 0.0f);
    EXPECT_EQ(status(), 0.0f);
    // The fourth signal outlet is not needed.
    host::probe_outlet(x, 2);
    host::dsp_start(44100, kVector);
    host::dsp_tick();
    EXPECT_EQ(status(), 1.0f);
    expectAll(0, 0.25f);
}

TEST_F(Vds, AMutedObjectWritesNothing)
{
    send("sffs 0 " + mono);
    send("oofs 0 1");
    start();
    host::set_disabled(x, true);
    send("ffs 0 1");
    host::dsp_tick();
    expectAll(0, 0.0f); // the host silences what the object leaves unwritten
    host::set_disabled(x, false);
    host::dsp_tick();
    expectAll(0, 0.5f);
}

TEST_F(Vds, StringNumbersOutsideTheFiveAreReportedAndChangeNothing)
{
    send("sffs 0 " + mono);
    send("oofs 0 1");
    host::console_clear();
    for (const char* m : {"sffs 5 x.spcmi", "sffs -1 x.spcmi", "oofs 7 1", "ffs -1 0.3",
                          "ffs 5 0.3", "nsfs 5 12", "ncfs -2 100", "ntfs 99 1"})
        send(m);
    EXPECT_EQ(testsupport::errorLines(),
              (std::vector<std::string>{"vds~: sffs: no string 5", "vds~: sffs: no string -1",
                                        "vds~: oofs: no string 7", "vds~: ffs: no string -1",
                                        "vds~: ffs: no string 5", "vds~: nsfs: no string 5",
                                        "vds~: ncfs: no string -2", "vds~: ntfs: no string 99"}));
    start();
    EXPECT_EQ(status(), 1.0f);
    expectAll(0, 0.25f);
}

TEST_F(Vds, VectorsLongerThanThePlayersCountAreReportedAndStaySilent)
{
    send("sffs 0 " + mono);
    send("oofs 0 1");
    for (int outlet : {0, 1, 2})
        host::probe_outlet(x, outlet);
    host::dsp_start(44100, 32768);
    EXPECT_EQ(testsupport::errorLines().back(), "vds~: vector size 32768 is not 1 to 32767");
    host::dsp_tick();
    EXPECT_EQ(out(2)[0], 0.0f) << "no perform routine";
}

TEST_F(Vds, ANewSoundFadesTheOldOneOutOverOneVector)
{
    send("sffs 0 " + mono);
    send("oofs 0 1");
    send("ffs 0 1");
    start();
    expectAll(0, 0.5f);
    send("sffs 0 " + quiet);
    host::dsp_tick();
    // The restart vector already plays the new sound, faded by (n - 1 - i) / n.
    for (long i = 0; i < kVector; ++i)
        ASSERT_FLOAT_EQ(out(0)[i], 0.25f * static_cast<float>(kVector - 1 - i) / kVector) << i;
    host::dsp_tick();
    expectAll(0, 0.25f);
}

TEST_F(Vds, TuningMessagesReachThePlayers)
{
    // A sound of period four: 0, 0.25, 0.5, 0.25; an octave up reads every other frame.
    std::vector<float> triangle;
    for (int i = 0; i < 300; ++i)
        triangle.push_back(i % 4 == 0 ? 0.0f : i % 4 == 2 ? 0.5f : 0.25f);
    const std::string path = sound("triangle.spcmi", triangle);
    const char* octaveUp[] = {"nsfg 12",   "ncfg 1200",   "ntfg 12000",
                              "nsfgt 12",  "ncfgt 1200",  "ntfgt 12000",
                              "nsfs 0 12", "ncfs 0 1200", "ntfs 0 12000"};
    for (const char* message : octaveUp)
    {
        SCOPED_TRACE(message);
        host::dsp_stop();
        host::free_object(x);
        x = host::new_object("vds~");
        send("q 0");
        send("sffs 0 " + path);
        send("oofs 0 1");
        send("ffs 0 1");
        send(message);
        start();
        for (long i = 0; i < kVector; ++i)
            ASSERT_EQ(out(0)[i], i % 2 == 0 ? 0.0f : 0.5f) << i;
    }
}

} // namespace
