// zb~ driven from several message threads while the host's audio thread renders and
// its scheduler sends the beat numbers: every click stays within 0 to 1 and every
// beat number within the bar. Run under ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>
#include <testsupport/Threads.h>

#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

using utilitytest::kVector;

TEST(ZbThreads, TempoBarAndSwitchesFromThreeThreadsWhileItClicks)
{
    host::set_console_echo({});
    utilitytest::PluginBox zb("zb~");
    zb.probe(5);
    host::dsp_start(44100, kVector);
    zb.send("onOff 1");

    auto sender = [&zb](std::vector<std::string> texts)
    {
        return [&zb, texts]
        {
            for (int i = 0; i < 3000; ++i)
                zb.send(texts[static_cast<std::size_t>(i) % texts.size()]);
        };
    };
    const testsupport::Rendered r = testsupport::playWhileSending(
        {sender({"tempo 3000", "tempo 90000", "tempo -4", "beats 3", "beats 0"}),
         sender({"beatOn 2 1", "beatOn 4 2", "beatOn 1 0", "beatLength 5", "beatLength 70"}),
         sender({"onOff 1", "restart", "onOff 0", "onOff 1"})},
        [&zb]
        {
            for (int k = 0; k < 5; ++k)
            {
                const float* s = host::outlet_vector(zb.x, k);
                for (long i = 0; i < kVector; ++i)
                    if (!(s[i] >= 0.0f && s[i] <= 1.0f))
                        return false;
            }
            return true;
        },
        2000);
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
    // On a loaded machine the storm may end before a beat came, and it ends on a bar of
    // none: the object must still count beats once it is steady again.
    zb.sendAll({"onOff 1", "tempo 3000", "beats 4"});
    for (int i = 0; i < 200; ++i)
    {
        host::dsp_tick();
        host::run_scheduler();
    }
    const std::vector<std::vector<long>> beats = zb.sent(5);
    EXPECT_FALSE(beats.empty());
    for (const std::vector<long>& n : beats)
        EXPECT_TRUE(n.at(0) >= 1 && n.at(0) <= 16) << n.at(0);
}

} // namespace
