// rk~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console errors, and plays on with finite samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <cmath>
#include <string>
#include <vector>

#include "RkDefinitions.h"
#include "host/runtime.h"
#include "rk_tilde.h"

using namespace testsupport;

namespace
{

const long kN = 64;

// What "st" makes of a code, as far as a text of the console reaches: up to its
// first zero byte.
std::string decoded(const std::string& code)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < code.size(); i += 2)
        text += static_cast<char>(
            static_cast<unsigned char>(16 * (static_cast<unsigned char>(code[i]) - 'A') +
                                       (static_cast<unsigned char>(code[i + 1]) - 'A')));
    return text.substr(0, text.find('\0'));
}

std::vector<Message> messages()
{
    const Refusal noProgram = [](const Received& v) -> std::vector<std::string>
    { return {"Program not found " + v.text}; };
    const Refusal noTaal = [](const Received& v) -> std::vector<std::string>
    {
        if (v.text.find_first_not_of("ABCDEFGHIJKLMNOP") != std::string::npos)
            return {"st takes the taal's name in letter pairs; hostrun --taals lists them"};
        return {"Unknown taal " + decoded(v.text)};
    };
    // Phrases 0 to 2 of T-One-Basic, which the good "st" selects.
    const Refusal noPhrase = [](const Received& v) -> std::vector<std::string>
    {
        if (v.whole >= 0 && v.whole <= 2)
            return {};
        return {format("Wrong index %ld for taal T-One-Basic", v.whole),
                format("Selecting unknown phrase of index %ld", v.whole)};
    };
    return {
        {"spg", {{'s', host::sym_atom("T-One-Basic-Medium"), noProgram}}},
        {"st", {{'s', host::sym_atom(rktest::letterPairs("T-One-Basic").c_str()), noTaal}}},
        {"sph", {{'l', host::long_atom(1), noPhrase}}},
        {"oofi", {whole(0), whole(1)}},
        {"ffs", {whole(0), levelArgument("rk~", "ffs", 1.0)}},
        {"sf", {levelArgument("rk~", "sf", 1.0)}},
        {"sb", {number(600.0)}},
        {"r", {}},
        {"nsfs", {whole(0), tuningArgument("rk~", "nsfs")}},
        {"ncfs", {whole(0), tuningArgument("rk~", "ncfs")}},
        {"ntfs", {whole(0), tuningArgument("rk~", "ntfs")}},
        {"nsfg", {tuningArgument("rk~", "nsfg")}},
        {"ncfg", {tuningArgument("rk~", "ncfg")}},
        {"ntfg", {tuningArgument("rk~", "ntfg")}},
        {"nsfgt", {tuningArgument("rk~", "nsfgt")}},
        {"ncfgt", {tuningArgument("rk~", "ncfgt")}},
        {"ntfgt", {tuningArgument("rk~", "ntfgt")}},
        {"q", {whole(1)}},
        {"b", {whole(0)}},
        {"state", {whole(0)}},
    };
}

TEST(RkBadMessages, EachMessageRefusesWhatItMustAndTheTablaPlaysOn)
{
    host::set_console_echo({});
    rktest::useTestDefinitions();
    ASSERT_TRUE(host::load_module("rk~", rk_setup));
    t_object* x = host::new_object("rk~");
    host::probe_outlet(x, 0);
    host::probe_outlet(x, 1);
    host::send(x, "st", {host::sym_atom(rktest::letterPairs("T-One-Basic").c_str())});
    host::send(x, "b", {host::long_atom(0)});
    host::dsp_start(44100.0, kN);
    host::send(x, "sb", {host::float_atom(600.0)});
    EXPECT_THAT(sendHostile("rk~", x, messages(), 80), testing::IsEmpty());

    // From its first beat again, the tap sounds at its level.
    host::send(x, "r");
    float loudest = 0.0f;
    for (int v = 0; v < 10; ++v)
    {
        host::dsp_tick();
        const float* mix = host::outlet_vector(x, 0);
        for (long i = 0; i < kN; ++i)
            loudest = std::max(loudest, std::fabs(mix[i]));
    }
    EXPECT_EQ(loudest, rktest::kTap);
    host::dsp_stop();
    host::free_object(x);
}

} // namespace
