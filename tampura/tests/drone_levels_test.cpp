// A level that is not a number, or an infinite gain, would make every later sample of
// a drone NaN or infinite: it is refused, and the drone sounds on at the level it
// had, sample for sample as a twin that never received it.
#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <limits>
#include <string>
#include <vector>

#include "DroneBox.h"

namespace
{

TEST(DroneLevels, ANonFiniteLevelOrAnInfiniteGainKeepsTheOldOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* className;
        const char* selector;
        std::vector<t_atom> args;
        std::string error;
    } cases[] = {
        {"vd~", "ffa", {host::float_atom(nan)}, "vd~: ffa: level nan is not a finite number"},
        {"vd~", "ffa", {host::float_atom(-inf)}, "vd~: ffa: level -inf is not a finite number"},
        {"vd~",
         "ffs",
         {host::long_atom(0), host::float_atom(inf)},
         "vd~: ffs: level inf is not a finite number"},
        {"vd~",
         "cg",
         {host::long_atom(0), host::float_atom(inf)},
         "vd~: cg: gain inf is not a finite number"},
        {"vd~",
         "cg",
         {host::long_atom(3), host::float_atom(-inf)},
         "vd~: cg: gain -inf is not a finite number"},
        {"vds~", "ffa", {host::float_atom(-inf)}, "vds~: ffa: level -inf is not a finite number"},
        {"vds~",
         "ffs",
         {host::long_atom(0), host::float_atom(nan)},
         "vds~: ffs: level nan is not a finite number"},
    };
    host::set_console_echo({});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.selector);
        const std::string sound = c.className[2] == 's' ? "::shruti_middle" : "::tampura_middle";
        DroneBox hit(c.className, sound), twin(c.className, sound);
        host::dsp_start(44100, DroneBox::kN);
        for (int v = 0; v < 5; ++v)
            host::dsp_tick();
        host::console_clear();
        hit.send(c.selector, c.args);
        EXPECT_EQ(testsupport::errorLines(), std::vector<std::string>{c.error});
        bool same = true, sounding = false;
        for (int v = 0; v < 20; ++v)
        {
            host::dsp_tick();
            same = same && hit.outlets() == twin.outlets();
            sounding = sounding || hit.sounds();
        }
        EXPECT_TRUE(same);
        EXPECT_TRUE(sounding);
        host::dsp_stop();
    }
}

} // namespace
