// zb~ given every message with what a careless or hostile patch may send: it takes
// every value, clicks only within 0 to 1, and counts its beats on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <string>
#include <vector>

#include "PluginBox.h"

using namespace testsupport;

namespace
{

const std::vector<Message> kMessages = {
    {"beatOn", {whole(1), whole(0)}},
    {"tempo", {whole(600)}},
    {"beats", {whole(4)}},
    {"onOff", {whole(1)}},
    {"beatLength", {whole(40)}},
    {"restart", {}},
};

TEST(ZbBadMessages, EveryValueIsTakenAndTheMetronomeCountsOn)
{
    host::set_console_echo({});
    utilitytest::PluginBox zb("zb~");
    zb.probe(5);
    zb.sendAll({"onOff 1", "tempo 600"});
    host::dsp_start(44100, utilitytest::kVector);
    EXPECT_THAT(sendHostile("zb~", zb.x, kMessages), testing::IsEmpty());

    // Ten beats a second, the first a beat after the start: in a second and a
    // little, clicks on outlet 0 and ten counted beats.
    zb.sendAll({"beatOn 1 0", "beats 4", "beatLength 40", "tempo 600", "onOff 1"});
    host::outlet_log_clear();
    float loudest = 0.0f;
    for (int v = 0; v < 700; ++v)
    {
        host::dsp_tick();
        host::run_scheduler();
        for (float s : std::vector<float>(host::outlet_vector(zb.x, 0),
                                          host::outlet_vector(zb.x, 0) + utilitytest::kVector))
        {
            EXPECT_GE(s, 0.0f);
            loudest = std::max(loudest, s);
        }
    }
    EXPECT_EQ(loudest, 1.0f);
    EXPECT_EQ(zb.sent(5).size(), 10u);
}

} // namespace
