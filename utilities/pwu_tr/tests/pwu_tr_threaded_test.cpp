// pwu_tr objects made, broadcast to and freed on several message threads while the
// host's scheduler and audio threads run: every broadcast reaches every object that
// lives through all of them, once. Run under ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>
#include <testsupport/Threads.h>

#include <atomic>
#include <functional>
#include <vector>

#include "host/runtime.h"

namespace
{

TEST(PwuTrThreads, BroadcastsAndFreesOnFourThreads)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    const int kThreads = 4;
    const int kRounds = 200;
    std::vector<t_object*> lasting;
    for (int i = 0; i < 3; ++i)
        lasting.push_back(host::new_object("pwu_tr x set l0 l1 l2 l3"));
    std::atomic<int> made{0};
    std::vector<std::function<void()>> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.push_back(
            [&, t]
            {
                for (int r = 0; r < kRounds; ++r)
                {
                    t_object* x = host::new_object("pwu_tr x set t0 t1 t2 t3");
                    if (x == nullptr)
                        continue;
                    ++made;
                    host::send(x, "int", {host::long_atom((t + r) % 4)});
                    host::send(x, "bang");
                    host::free_object(x);
                }
            });
    testsupport::playWhileSending(senders, [] { return true; });
    EXPECT_EQ(made.load(), kThreads * kRounds);
    for (t_object* x : lasting)
    {
        EXPECT_EQ(host::outlet_log(x, 0).size(), static_cast<std::size_t>(kThreads * kRounds));
        host::free_object(x);
    }
}

} // namespace
