// Draws from several threads at once, as the audio thread draws while a message
// thread does: none waits, none breaks the words. Run under ThreadSanitizer by make
// test-tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/AdditiveRandom.h"

TEST(AdditiveRandomThreads, FourThreadsDrawAtOnceAndEveryDrawIsInRange)
{
    platform::AdditiveRandom random(7);
    std::atomic<long> outside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 100000; ++i)
                {
                    const long r = random.next();
                    if (r < 0 || r > 2147483647L)
                        ++outside;
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(outside.load(), 0);
    // Alone again, it goes on as a seeded generator.
    random.seed(7);
    platform::AdditiveRandom fresh(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(random.next(), fresh.next());
}
