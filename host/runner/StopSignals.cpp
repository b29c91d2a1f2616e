#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace
{

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

void restore_defaults()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Only what a handler may do: store a lock-free flag and call sigaction.
void on_stop(int signal)
{
    stop_signal.store(signal);
    restore_defaults();
}

} // namespace

StopSignals::StopSignals()
{
    struct sigaction action = {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    // Writes under way go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals()
{
    restore_defaults();
}

int StopSignals::caught()
{
    return stop_signal.load();
}
