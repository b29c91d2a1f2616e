// hwn~ driven from several message threads while the host's audio thread renders and
// its scheduler sends the meter: every vector holds one stereo layout or the other,
// never a mixture. Run under ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>
#include <testsupport/Threads.h>

#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

using utilitytest::kVector;

TEST(HwnThreads, PanChangesFromThreeThreadsReachTheAudioThreadWhole)
{
    host::set_console_echo({});
    utilitytest::PluginBox hwn("hwn~");
    hwn.feed(0, 0.5f);
    hwn.feed(1, 0.25f);
    hwn.feed(2, 2.0f);
    hwn.probe(4);
    hwn.sendAll({"b 0", "opt 2", "sp 10 5"});
    host::dsp_start(44100, kVector);
    host::dsp_tick();
    const std::vector<float> right = hwn.outputs(4);
    hwn.send("sp 10 -10");
    host::dsp_tick();
    const std::vector<float> left = hwn.outputs(4);
    ASSERT_NE(right, left);

    auto sender = [&hwn](std::vector<std::string> texts)
    {
        return [&hwn, texts]
        {
            for (int i = 0; i < 5000; ++i)
                hwn.send(texts[static_cast<std::size_t>(i) % texts.size()]);
        };
    };
    // The quad settings and the meter leave the stereo layouts as they are.
    const testsupport::Rendered r = testsupport::playWhileSending(
        {sender({"sp 10 5", "sp 10 -10"}), sender({"sp 10 -10", "sp 10 5", "sp 10 5"}),
         sender({"spq 0.3 0", "cg 1 0.5", "clearpeaks", "b 0", "ins 2", "state 1"})},
        [&]
        {
            const std::vector<float> now = hwn.outputs(4);
            return now == right || now == left;
        },
        2000);
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

} // namespace
