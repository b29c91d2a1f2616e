// vdm~ driven from several message threads while the host's audio thread mixes and
// its scheduler sends the meters: every vector is mixed by one set of faders and
// switches, whole. Run under ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>
#include <testsupport/Threads.h>

#include <cmath>
#include <string>
#include <vector>

#include "PluginBox.h"

namespace
{

TEST(VdmThreads, FadersAndSwitchesFromThreeThreadsReachAVectorWhole)
{
    host::set_console_echo({});
    utilitytest::PluginBox vdm("vdm~");
    vdm.feed(0, 0.5f);
    vdm.feed(1, 0.5f);
    vdm.feed(2, 0.0f);
    vdm.feed(3, 0.0f);
    vdm.feed(4, 0.25f);
    vdm.feed(5, 0.25f);
    vdm.probe(4);
    vdm.sendAll({"on 6 1", "fader 6 1", "on 0 1", "fader 0 1", "fader 1 1"});
    host::dsp_start(44100, utilitytest::kVector);

    auto sender = [&vdm](std::vector<std::string> texts)
    {
        return [&vdm, texts]
        {
            for (int i = 0; i < 5000; ++i)
                vdm.send(texts[static_cast<std::size_t>(i) % texts.size()]);
        };
    };
    // Track 0 at 1 or 0.5, track 1 on or off: each output 0.5 x f0 + 0.25 x on1.
    const testsupport::Rendered r = testsupport::playWhileSending(
        {sender({"fader 0 1", "fader 0 0.5"}), sender({"on 1 1", "on 1 0"}),
         sender({"fader 6 1", "spat 0 2", "spat 1 2", "clearpeaks", "state"})},
        [&vdm]
        {
            const std::vector<float> out = vdm.outputs(4);
            const float v = out[0];
            return (v == 0.25f || v == 0.5f || v == 0.75f) && out[1] == v && out[2] == 0.0f &&
                   out[3] == 0.0f;
        },
        2000);
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
}

} // namespace
