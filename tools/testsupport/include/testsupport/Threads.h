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

// The same through the host, as a live host runs: its audio thread renders the signal
// chain and its scheduler runs on a thread of its own, while each sender runs on a
// message thread of its own; check sees each vector's outlets on the audio thread.
// Renders until every sender has returned, and at least least vectors.
Rendered playWhileSending(const std::vector<std::function<void()>>& senders,
                          const std::function<bool()>& check, long least = 100);

} // namespace testsupport
