// vds~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error and sounds on with finite samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime.h"

using namespace testsupport;

namespace
{

const int kN = 64;

TEST(VdsBadMessages, EachMessageRefusesWhatItMustAndTheBoxSoundsOn)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("vds~");
    for (int j = 0; j < 3; ++j)
        host::probe_outlet(x, j);
    host::send(x, "sffs", {host::long_atom(0), host::sym_atom("::shruti_middle")});
    host::send(x, "oofs", {host::long_atom(0), host::long_atom(1)});
    host::dsp_start(44100, kN);
    EXPECT_THAT(sendHostile("vds~", x, droneMessages("vds~", "::shruti_middle")),
                testing::IsEmpty());

    float loudest = 0.0f;
    for (int v = 0; v < 20; ++v)
    {
        host::dsp_tick();
        const float* mix = host::outlet_vector(x, 0);
        for (int i = 0; i < kN; ++i)
            loudest = std::max(loudest, std::fabs(mix[i]));
    }
    EXPECT_GT(loudest, 0.0f);
    EXPECT_LE(loudest, 1.0f);
    host::dsp_stop();
    host::free_object(x);
}

} // namespace
