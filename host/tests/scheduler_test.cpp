// schedule_delay from any thread, the audio thread among them: calls wait in a fixed
// queue, in order, and the ones beyond it are refused and reported.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/runtime.h"

namespace
{

// Calls for no object: they run on the scheduler, each telling its number by argc.
struct Counter
{
    std::atomic<long> calls{0};
    long last = -1;
    bool inOrder = true;
} counter;

void count(Counter*, t_symbol*, long argc, t_atom*)
{
    counter.inOrder = counter.inOrder && argc > counter.last;
    counter.last = argc;
    ++counter.calls;
}

Counter* const kNoObject = nullptr;

// What ran, each call by its argc; a call of again schedules one more, argc + 100.
std::vector<long> ran;

void record(Counter*, t_symbol*, long argc, t_atom*)
{
    ran.push_back(argc);
}

void again(Counter*, t_symbol*, long argc, t_atom*)
{
    ran.push_back(argc);
    schedule_delay(kNoObject, record, 0, nullptr, argc + 100, nullptr);
}

std::vector<std::string> errors()
{
    std::vector<std::string> out;
    for (const auto& line : host::console_lines())
        if (line.kind == host::ConsoleLine::Error)
            out.push_back(line.text);
    return out;
}

} // namespace

TEST(Scheduler, CallsBeyondTheQueueAreRefusedAndReported)
{
    host::set_console_echo(nullptr);
    counter.calls = 0;
    for (long i = 0; i < 4096 + 10; ++i)
        schedule_delay(kNoObject, count, 0, nullptr, i, nullptr);
    EXPECT_EQ(host::scheduled_count(), 4096);
    EXPECT_EQ(host::run_scheduler(), 4096);
    EXPECT_TRUE(counter.inOrder);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"scheduler: 10 calls refused: 4096 were waiting already"});
    host::console_clear();
    schedule_delay(kNoObject, count, 0, nullptr, 0, nullptr);
    EXPECT_EQ(host::run_scheduler(), 1);
    EXPECT_TRUE(errors().empty()) << "reported once";
}

// Due calls run earliest first, those due at once in the order they came; a call not
// yet due, or made while the scheduler runs, waits for a later run.
TEST(Scheduler, DueCallsRunEarliestFirst)
{
    host::set_time(1000);
    ran.clear();
    const struct
    {
        double delay;
        long id;
    } calls[] = {{30, 1}, {10, 2}, {0, 3}, {10, 4}, {50, 5}, {0, 6}, {30, 7}};
    for (const auto& c : calls)
        schedule_delay(kNoObject, c.id == 6 ? again : record, c.delay, nullptr, c.id, nullptr);
    host::set_time(1040);
    EXPECT_EQ(host::run_scheduler(), 6);
    EXPECT_EQ(ran, (std::vector<long>{3, 6, 2, 4, 1, 7}));
    EXPECT_EQ(host::scheduled_count(), 2);
    host::set_time(1050);
    EXPECT_EQ(host::run_scheduler(), 2);
    EXPECT_EQ(ran, (std::vector<long>{3, 6, 2, 4, 1, 7, 106, 5}));
}

// Four threads schedule while the scheduler runs: every call runs or is counted.
TEST(SchedulerThreads, CallsFromManyThreadsAllRunOrAreRefused)
{
    host::set_console_echo(nullptr);
    counter.calls = 0;
    std::atomic<int> scheduling{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 5000; ++i)
                    schedule_delay(kNoObject, count, 0, nullptr, 0, nullptr);
                --scheduling;
            });
    long ran = 0;
    while (scheduling > 0)
        ran += host::run_scheduler();
    for (std::thread& t : threads)
        t.join();
    ran += host::run_scheduler();
    long refused = 0;
    for (const std::string& e : errors())
        refused += std::stol(e.substr(e.find(": ") + 2));
    EXPECT_EQ(ran, counter.calls);
    EXPECT_EQ(ran + refused, 20000);
}
