// vd~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error, keeps its settings, and plays on with finite
// samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/HostileMessages.h>

#include <climits>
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
    return droneString("vd~", selector);
}

Argument level(const char* selector, double good)
{
    return droneLevel("vd~", selector, good);
}

const std::vector<Message>& messages()
{
    static const std::vector<Message> table = {
        {"clearpeaks", {}},
        {"ds", {}},
        {"sffs",
         {string("sffs"), {'s', host::sym_atom("::tampura_middle"), refusesMissingSound()}}},
        {"oofs", {string("oofs"), whole(1)}},
        {"ffs", {string("ffs"), level("ffs", 0.5)}},
        {"ffa", {level("ffa", 1.0)}},
        {"nlfs", {string("nlfs"), whole(20)}},
        {"ts", {whole(100)}},
        {"tf", {number(0.0)}},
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
        {"opt", {whole(0)}},
        {"cg", {whole(0), droneGain("vd~", "cg", 0.292893)}},
        {"sp",
         {{'l', host::long_atom(4),
           refusesOutside(1, LONG_MAX,
                          [](long r) { return format("vd~: sp: range %ld is not above 0", r); })},
          whole(0)}},
    };
    return table;
}

class Vd
{
public:
    Vd()
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object("vd~");
        for (int j = 0; j < 4; ++j)
            host::probe_outlet(x, j);
        send("sffs", {host::long_atom(0), host::sym_atom("::tampura_middle")});
        send("oofs", {host::long_atom(0), host::long_atom(1)});
        send("nlfs", {host::long_atom(0), host::long_atom(20)});
    }
    ~Vd() { host::free_object(x); }

    void send(const std::string& selector, const std::vector<t_atom>& args = {})
    {
        host::send(x, selector, args);
    }
    std::vector<float> outlets() const
    {
        std::vector<float> all;
        for (int j = 0; j < 4; ++j)
        {
            const float* v = host::outlet_vector(x, j);
            all.insert(all.end(), v, v + kN);
        }
        return all;
    }

    t_object* x;
};

TEST(VdBadMessages, EachMessageRefusesWhatItMustAndTheDronePlaysOn)
{
    Vd vd;
    host::dsp_start(44100, kN);
    EXPECT_THAT(sendHostile("vd~", vd.x, messages()), testing::IsEmpty());

    // Plucked again from the start, the string sounds within full scale.
    vd.send("ds");
    float loudest = 0.0f;
    for (int v = 0; v < 20; ++v)
    {
        host::dsp_tick();
        for (float s : vd.outlets())
            loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.0f);
    EXPECT_LE(loudest, 1.0f);
    host::dsp_stop();
}

// A level that is not a number, or an infinite gain, would make every later sample
// NaN or infinite: it is refused, and the drone sounds on at the level it had, sample
// for sample as a twin that never received it.
TEST(VdBadMessages, ANonFiniteLevelOrGainKeepsTheOldOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* selector;
        std::vector<t_atom> args;
        std::string error;
    } cases[] = {
        {"ffa", {host::float_atom(nan)}, "vd~: ffa: level nan is not a finite number"},
        {"ffa", {host::float_atom(-inf)}, "vd~: ffa: level -inf is not a finite number"},
        {"ffs",
         {host::long_atom(0), host::float_atom(inf)},
         "vd~: ffs: level inf is not a finite number"},
        {"cg",
         {host::long_atom(0), host::float_atom(inf)},
         "vd~: cg: gain inf is not a finite number"},
        {"cg",
         {host::long_atom(3), host::float_atom(-inf)},
         "vd~: cg: gain -inf is not a finite number"},
    };
    for (const auto& c : cases)
    {
        Vd hit, twin;
        host::dsp_start(44100, kN);
        for (int v = 0; v < 5; ++v)
            host::dsp_tick();
        host::console_clear();
        hit.send(c.selector, c.args);
        EXPECT_EQ(errorLines(), std::vector<std::string>{c.error});
        bool same = true, sounding = false;
        for (int v = 0; v < 20; ++v)
        {
            host::dsp_tick();
            same = same && hit.outlets() == twin.outlets();
            for (float s : hit.outlets())
                sounding = sounding || s != 0.0f;
        }
        EXPECT_TRUE(same) << c.selector;
        EXPECT_TRUE(sounding) << c.selector;
        host::dsp_stop();
    }
}

} // namespace
