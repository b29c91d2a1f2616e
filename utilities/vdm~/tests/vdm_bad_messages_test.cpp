// vdm~ given every message with what a careless or hostile patch may send: it refuses
// what it must with its console error and mixes on with finite samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <string>
#include <vector>

#include "PluginBox.h"

using namespace testsupport;

namespace
{

Argument numbered(const char* selector, long high, const char* what)
{
    return {'l', host::long_atom(0),
            refusesOutside(0, high,
                           [=](long i) {
                               return format("vdm~: %s: %s%ld is not 0 to %ld", selector, what, i,
                                             high);
                           })};
}

const std::vector<Message> kMessages = {
    {"fader", {numbered("fader", 6, ""), levelArgument("vdm~", "fader", 1.0)}},
    {"spat", {numbered("spat", 5, "track "), whole(2)}},
    {"on", {numbered("on", 6, ""), whole(1)}},
    {"clearpeaks", {}},
    {"state", {}},
};

TEST(VdmBadMessages, EachMessageRefusesWhatItMustAndTheMixerMixesOn)
{
    host::set_console_echo({});
    utilitytest::PluginBox vdm("vdm~");
    for (int i = 0; i < 24; ++i)
        vdm.feed(i, 0.5f);
    vdm.probe(4);
    vdm.sendAll({"on 6 1", "fader 6 1", "on 0 1", "fader 0 1"});
    host::dsp_start(44100, utilitytest::kVector);
    EXPECT_THAT(sendHostile("vdm~", vdm.x, kMessages), testing::IsEmpty());

    // Track 0 alone, stereo, at unity: its two inputs on outputs 0 and 1.
    vdm.sendAll({"on 6 1", "fader 6 1", "spat 0 2", "on 0 1", "fader 0 1"});
    for (int t = 1; t < 6; ++t)
        vdm.send("on " + std::to_string(t) + " 0");
    host::dsp_tick();
    EXPECT_EQ(vdm.outputs(4), (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
}

} // namespace
