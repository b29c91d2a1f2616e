// hwn~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error and pans on with finite samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <climits>
#include <string>
#include <vector>

#include "PluginBox.h"

using namespace testsupport;

namespace
{

// The table for one output mode, which stays the mode between the cases.
std::vector<Message> messages(long mode)
{
    return {
        {"b", {whole(0)}},
        {"ins", {whole(1)}},
        {"opt", {whole(mode)}},
        {"cg", {whole(0), gainArgument("hwn~", "cg", 0.292893)}},
        {"sp",
         {{'l', host::long_atom(4),
           refusesOutside(1, LONG_MAX,
                          [](long r) { return format("hwn~: sp: range %ld is not above 0", r); })},
          whole(0)}},
        {"spq", {number(0.0), number(0.0)}},
        {"clearpeaks", {}},
        {"state", {whole(0)}},
    };
}

// In the quad layout and in the stereo one, with two inputs.
TEST(HwnBadMessages, EachMessageRefusesWhatItMustAndThePannerPansOn)
{
    host::set_console_echo({});
    utilitytest::PluginBox hwn("hwn~");
    hwn.feed(0, 0.5f);
    hwn.feed(1, 0.25f);
    hwn.feed(2, 2.0f);
    hwn.probe(4);
    hwn.send("b 0");
    host::dsp_start(44100, utilitytest::kVector);
    for (long mode : {0, 2})
    {
        hwn.send("opt " + std::to_string(mode));
        EXPECT_THAT(sendHostile("hwn~", hwn.x, messages(mode)), testing::IsEmpty()) << mode;
    }

    // The first input alone at the centre of the four speakers.
    hwn.sendAll({"b 0", "opt 0", "spq 0 0"});
    host::dsp_tick();
    EXPECT_EQ(hwn.outputs(4), std::vector<float>(4, 0.5f * 0.29289323f));
}

} // namespace
