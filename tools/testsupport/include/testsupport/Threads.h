// Threaded tests: messages sent from several threads while vectors are rendered.
#pragma once

#include <functional>
#include <vector>

namespace testsupport
{

struct Rendered
{
    long vectors; // how many were rendered
    long broken;  // how many of them failed the check
};

// Runs each sender on a thread of its own while render runs on this thread, over and
// over until every sender has returned, and at least least times. render renders
// one vector and says whether it is whole.
Rendered renderWhileSending(const std::vector<std::function<void()>>& senders,
                            const std::function<bool()>& render, long least = 100);

} // namespace testsupport
