// vds~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error, keeps its settings, and sounds on with finite
// samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/HostileMessages.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime.h"

using namespace testsupport;

namespace
{

const int kN = 64;

Argument string(const char* selector)
{
    return droneString("vds~", selector);
}

Argument level(const char* selector, double good)
{
    return droneLevel("vds~", selector, good);
}

const std::vector<Message>& messages()
{
    static const std::vector<Message> table = {
        {"sffs", {string("sffs"), {'s', host::sym_atom("::shruti_middle"), refusesMissingSound()}}},
        {"oofs", {string("oofs"), whole(1)}},
        {"ffs", {string("ffs"), level("ffs", 0.5)}},
        {"ffa", {level("ffa", 1.0)}},
        {"nsfs", {string("nsfs"), whole(0)}},
        {"ncfs", {string("ncfs"), whole(0)}},
        {"ntfs", {string("ntfs"), whole(0)}},
        {"nsfg", {whole(0)}},
        {"ncfg", {whole(0)}},
        {"ntfg", {whole(0)}},
        {"nsfgt", {whole(0)}},
        {"ncfgt", {whole(0)}},
        {"ntfgt", {whole(0)}},
        {"q", {whole(2)}},
        {"b", {whole(0)}},
        {"state", {whole(0)}},
    };
    return table;
}

class Vds
{
public:
    Vds()
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("vds~");
        for (int j = 0; j < 3; ++j)
            host::probe_outlet(x, j);
        host::send(x, "sffs", {host::long_atom(0), host::sym_atom("::shruti_middle")});
        host::send(x, "oofs", {host::long_atom(0), host::long_atom(1)});
    }
    ~Vds() { host::free_object(x); }

    std::vector<float> mix() const
    {
        const float* v = host::outlet_vector(x, 0);
        return std::vector<float>(v, v + kN);
    }

    t_object* x;
};

TEST(VdsBadMessages, EachMessageRefusesWhatItMustAndTheBoxSoundsOn)
{
    Vds vds;
    host::dsp_start(44100, kN);
    EXPECT_THAT(sendHostile("vds~", vds.x, messages()), testing::IsEmpty());

    float loudest = 0.0f;
    for (int v = 0; v < 20; ++v)
    {
        host::dsp_tick();
        for (float s : vds.mix())
            loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.0f);
    EXPECT_LE(loudest, 1.0f);
    host::dsp_stop();
}

// A level that is not a number would make every later sample NaN: it is refused,
// and the box sounds on at the level it had, sample for sample as a twin that never
// received it.
TEST(VdsBadMessages, ANonFiniteLevelKeepsTheOldOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* selector;
        std::vector<t_atom> args;
        std::string error;
    } cases[] = {
        {"ffa", {host::float_atom(-inf)}, "vds~: ffa: level -inf is not a finite number"},
        {"ffs",
         {host::long_atom(0), host::float_atom(nan)},
         "vds~: ffs: level nan is not a finite number"},
    };
    for (const auto& c : cases)
    {
        Vds hit, twin;
        host::dsp_start(44100, kN);
        host::dsp_tick();
        host::console_clear();
        host::send(hit.x, c.selector, c.args);
        EXPECT_EQ(errorLines(), std::vector<std::string>{c.error});
        bool same = true, sounding = false;
        for (int v = 0; v < 20; ++v)
        {
            host::dsp_tick();
            same = same && hit.mix() == twin.mix();
            for (float s : hit.mix())
                sounding = sounding || s != 0.0f;
        }
        EXPECT_TRUE(same) << c.selector;
        EXPECT_TRUE(sounding) << c.selector;
        host::dsp_stop();
    }
}

} // namespace
