// The vector that takes up a new selection does what every other vector does: it
// allocates nothing, frees nothing and opens no file. This program counts the
// allocations, frees and file opens that the audio thread makes while a flag is up,
// by replacing the global operator new and delete and the C library's file opens.
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/FileOpens.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "RkDefinitions.h"
#include "host/runtime.h"
#include "rk_tilde.h"
#include "taal/DefinitionLists.h"
#include "taal/RKI.h"
#include "taal/RKxBN.h"
#include "taal/Tap.h"

namespace
{

thread_local bool counting = false;
int allocations = 0;
int frees = 0;

void* allocate(std::size_t n)
{
    if (counting)
        ++allocations;
    return std::malloc(n != 0 ? n : 1);
}

void release(void* p)
{
    if (counting && p != nullptr)
        ++frees;
    std::free(p);
}

} // namespace

void* operator new(std::size_t n)
{
    void* p = allocate(n);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

namespace
{

using Strings = std::vector<std::string>;

const long kN = 64;
const int kStatus = 1;
const int kTaal = 5;

// Solo plays one stroke at a time, Duo two at once, each of its own; Solo's Two also
// asks for a stroke whose file is missing.
void useDefinitions()
{
    static const testsupport::TempFolder folder;
    const std::string file[] = {folder.file("a.wav"), folder.file("b.wav"), folder.file("c.wav")};
    for (const std::string& f : file)
        testsupport::writeWave(f, 4000, 1, testsupport::steady(0.25f));
    rktest::useDefinitions(
        "d {\n"
        "  tempos { tempo { id = \"m\" name = \"Medium\" min = 30 } }\n"
        "  taps { tap { n = \"a\" sf = \"" +
        file[0] + "\" i = \"one\" }\n tap { n = \"b\" sf = \"" + file[1] +
        "\" i = \"one\" }\n tap { n = \"c\" sf = \"" + file[2] +
        "\" i = \"two\" }\n tap { n = \"gone\" sf = \"" + folder.file("gone.wav") +
        "\" i = \"one\" } }\n"
        "  bols { bol { s = 1 n = \"ka\" t = \"a\" } bol { s = 2 n = \"kb\" t = \"b;c\" }\n"
        "         bol { s = 1 n = \"kg\" t = \"gone\" } }\n"
        "  taals {\n"
        "    taal { name = \"Solo\" beats = 2 style = \"T\" category = \"X\" description = \"\"\n"
        "      phrase { name = \"One\" laya_id = \"m\" main_of_taal = 1 content = \"ka; ka\" }\n"
        "      phrase { name = \"Two\" content = \"ka; kg\" } }\n"
        "    taal { name = \"Duo\" beats = 2 style = \"T\" category = \"X\" description = \"\"\n"
        "      phrase { name = \"Both\" laya_id = \"m\" main_of_taal = 1 content = \"kb; kb\" } }\n"
        "  }\n"
        "}\n");
}

std::string select(const std::string& taal)
{
    return "st " + rktest::letterPairs(taal);
}

const Tap* tap(const char* name)
{
    return findByName<Tap>(RKI::getTaalBook()->taps, name);
}

class RkSwitchVector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        useDefinitions();
        ASSERT_TRUE(host::load_module("rk~", rk_setup));
        x = host::new_object("rk~");
        ASSERT_NE(x, nullptr);
        host::probe_outlet(x, 0);
        host::probe_outlet(x, kStatus);
        send("b 0");
        send("sb 100");
        host::dsp_start(44100.0, kN);
        host::console_clear();
    }
    void TearDown() override
    {
        host::dsp_stop();
        host::free_object(x);
    }

    void send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        ASSERT_TRUE(host::send(x, selector, host::words_atoms(words))) << text;
    }

    // One vector, its allocations, frees and opens counted.
    void countedVector()
    {
        allocations = frees = 0;
        testsupport::FileOpens::count = 0;
        counting = testsupport::FileOpens::counting = true;
        host::dsp_tick();
        counting = testsupport::FileOpens::counting = false;
    }

    std::string lastTaal() const
    {
        const std::vector<host::OutletMessage>& log = host::outlet_log(x, kTaal);
        return log.empty() ? "" : log.back().atoms.at(0).a_w.w_sym->s_name;
    }

    t_object* x = nullptr;
};

TEST_F(RkSwitchVector, AllocatesFreesAndOpensNothing)
{
    struct Case
    {
        std::string message;
        const char* taal; // the taal reported at the switch
        const char* why;
    };
    const Case cases[] = {
        {select("T-Solo-X"), "T-Solo-X", "the first phrase of a new object"},
        {select("T-Duo-X"), "T-Duo-X", "a larger pool and strokes not loaded yet"},
        {"spg T-Solo-X-Two", "T-Solo-X", "a program, the strokes before let go"},
        {"sph 0", "T-Solo-X", "a phrase of the same taal"},
        {select("T-Duo-X"), "T-Duo-X", "back again"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        send(c.message);
        host::run_scheduler();
        countedVector();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(frees, 0);
        EXPECT_EQ(testsupport::FileOpens::count.load(), 0);
        EXPECT_EQ(host::outlet_vector(x, kStatus)[0], 1.0f) << "switched and sounding";
        host::run_scheduler();
        EXPECT_EQ(lastTaal(), c.taal);
        for (int v = 0; v < 200; ++v)
        {
            host::dsp_tick();
            host::run_scheduler();
        }
    }
}

TEST_F(RkSwitchVector, AllocatesNothingWhenTheSignalsChangedWhileTheSelectionWaited)
{
    send(select("T-Duo-X")); // a new pool, made for 44.1 kHz and vectors of 64
    host::dsp_stop();
    host::dsp_start(48000.0, 2 * kN);
    countedVector();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(host::outlet_vector(x, kStatus)[0], 1.0f) << "switched and sounding";
}

TEST_F(RkSwitchVector, LoadsOnTheMessageSideAndReleasesThereOnceTheSwitchIsMade)
{
    send(select("T-Solo-X")); // its phrase One
    EXPECT_NE(tap("a")->sound, nullptr) << "loaded when selected";
    host::dsp_tick();

    // The missing stroke is reported when the phrase is chosen, not when it plays.
    send("sph 1");
    EXPECT_EQ(testsupport::errorLines().size(), 1u);
    EXPECT_EQ(tap("gone")->loaded, 1);
    host::dsp_tick();

    send(select("T-Duo-X"));
    host::dsp_tick();
    EXPECT_NE(tap("a")->sound, nullptr) << "the vector that switched frees nothing";
    // The scheduler, sending the switch's report, lets go of what it left.
    host::run_scheduler();
    EXPECT_EQ(tap("a")->sound, nullptr);
    EXPECT_EQ(tap("gone")->loaded, 0);
    EXPECT_NE(tap("b")->sound, nullptr);
    EXPECT_EQ(testsupport::errorLines().size(), 1u);
}

} // namespace
