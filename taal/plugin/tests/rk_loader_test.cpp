// A selection's tap sounds read on rk~'s loader: a live host's "st" returns before they
// are read, the phrase before plays on until the new one is made ready, and the new
// one sounds within a few vectors after the read.
#include <gtest/gtest.h>
#include <testsupport/HeldOpens.h>
#include <testsupport/LiveHost.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "RkDefinitions.h"
#include "host/runtime.h"
#include "rk_tilde.h"
#include "taal/RKI.h"

using testsupport::HeldOpens;

namespace
{

const long kN = 64;
const int kTaal = 5; // the outlet of the "taal" reports

// Two taals of one stroke each: Old plays a.wav (0.25), New slow_n.wav (0.5).
void useDefinitions()
{
    static const testsupport::TempFolder folder;
    const std::string a = folder.file("a.wav"), n = folder.file("slow_n.wav");
    testsupport::writeWave(a, 4000, 1, testsupport::steady(0.25f));
    testsupport::writeWave(n, 4000, 1, testsupport::steady(0.5f));
    rktest::useDefinitions(
        "d {\n"
        "  tempos { tempo { id = \"m\" name = \"Medium\" min = 30 } }\n"
        "  taps { tap { n = \"a\" sf = \"" +
        a + "\" i = \"one\" }\n tap { n = \"n\" sf = \"" + n +
        "\" i = \"one\" } }\n"
        "  bols { bol { s = 1 n = \"ka\" t = \"a\" } bol { s = 1 n = \"kn\" t = \"n\" } }\n"
        "  taals {\n"
        "    taal { name = \"Old\" beats = 2 style = \"T\" category = \"X\" description = \"\"\n"
        "      phrase { name = \"P\" laya_id = \"m\" main_of_taal = 1 content = \"ka; ka\" } }\n"
        "    taal { name = \"New\" beats = 2 style = \"T\" category = \"X\" description = \"\"\n"
        "      phrase { name = \"P\" laya_id = \"m\" main_of_taal = 1 content = \"kn; kn\" } }\n"
        "  }\n"
        "}\n");
}

class RkLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        useDefinitions();
        ASSERT_TRUE(host::load_module("rk~", rk_setup));
        x = host::new_object("rk~");
        host::probe_outlet(x, 0);
        host::probe_outlet(x, 1);
        send("b 0");
        send("sb 100");
        host::dsp_start(44100.0, kN);
    }
    void TearDown() override
    {
        HeldOpens::release();
        host::dsp_stop();
        host::free_object(x);
    }
    void send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        host::send(x, selector, host::words_atoms(words));
    }
    // The loudest sample of the next vector, after the scheduler's due calls.
    float vector()
    {
        host::run_scheduler();
        host::dsp_tick();
        float most = 0.0f;
        for (long i = 0; i < kN; ++i)
            most = std::max(most, std::fabs(host::outlet_vector(x, 0)[i]));
        return most;
    }
    std::size_t taalReports() const { return host::outlet_log(x, kTaal).size(); }

    t_object* x = nullptr;
};

TEST_F(RkLoader, ASelectionReturnsBeforeItsSoundsAreReadAndTheOldPhrasePlaysOn)
{
    testsupport::PlayingLive live;
    send("st " + rktest::letterPairs("T-Old-X"));
    float loudest = 0.0f;
    for (int v = 0; v < 2000 && loudest == 0.0f; ++v)
    {
        loudest = vector();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(loudest, 0.25f) << "the old phrase sounds";
    vector(); // its switch reported

    HeldOpens::hold("slow_");
    const std::size_t before = taalReports();
    auto sent =
        std::async(std::launch::async, [&] { send("st " + rktest::letterPairs("T-New-X")); });
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the selection waited for the read";
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000));
    for (int v = 0; v < 100; ++v)
        ASSERT_LE(vector(), 0.25f) << "vector " << v << ": the old phrase plays on";
    EXPECT_EQ(taalReports(), before + 1) << "reported when chosen, not yet switched to";

    HeldOpens::release();
    int vectors = 0;
    ASSERT_TRUE(testsupport::waitForScheduled());
    while (vectors < 10 && vector() != 0.5f)
        ++vectors;
    EXPECT_LT(vectors, 3) << "made ready at the scheduler's turn, switched to at the next vector";
}

// A selection overtaken while its sounds are read is never switched to, and one whose
// object goes meanwhile leaves nothing behind.
TEST_F(RkLoader, AnOvertakenSelectionIsDroppedAndAFreedObjectsToo)
{
    testsupport::PlayingLive live;
    HeldOpens::hold("slow_");
    send("st " + rktest::letterPairs("T-New-X"));
    ASSERT_TRUE(HeldOpens::waitForAnOpen(5000));
    send("st " + rktest::letterPairs("T-Old-X"));
    HeldOpens::release();
    float loudest = 0.0f;
    for (int v = 0; v < 2000 && loudest == 0.0f; ++v)
    {
        loudest = vector();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (int v = 0; v < 200; ++v)
        EXPECT_LE(vector(), 0.25f) << "only the last selection sounds";

    t_object* y = host::new_object("rk~");
    HeldOpens::hold("slow_");
    host::send(y, "st", {host::sym_atom(rktest::letterPairs("T-New-X").c_str())});
    host::free_object(y);
    HeldOpens::release();
    for (int v = 0; v < 20; ++v)
        vector();
}

} // namespace
