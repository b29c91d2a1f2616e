// vd~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error and plays on with finite samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "DroneBox.h"

using namespace testsupport;

namespace
{

// The drones' messages, and vd~'s own: the pluck cycle and the output stage.
std::vector<Message> messages()
{
    std::vector<Message> table = droneMessages("vd~", "::tampura_middle");
    const std::vector<Message> own = {
        {"clearpeaks", {}},
        {"ds", {}},
        {"nlfs", {droneString("vd~", "nlfs"), whole(20)}},
        {"ts", {whole(100)}},
        {"tf", {number(0.0)}},
        {"opt", {whole(0)}},
        {"cg", {whole(0), gainArgument("vd~", "cg", 0.292893)}},
        {"sp",
         {{'l', host::long_atom(4),
           refusesOutside(1, LONG_MAX,
                          [](long r) { return format("vd~: sp: range %ld is not above 0", r); })},
          whole(0)}},
    };
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

TEST(VdBadMessages, EachMessageRefusesWhatItMustAndTheDronePlaysOn)
{
    host::set_console_echo({});
    DroneBox vd("vd~", "::tampura_middle");
    host::dsp_start(44100, DroneBox::kN);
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

} // namespace
