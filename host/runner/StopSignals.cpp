#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace
{

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

void set_action(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Writes under way go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Only what a handler may do: store a lock-free flag and call sigaction. A write to
// a reader that is gone fails from here on instead of ending the process: it is no
// signal of the user's, and the file still has to be finished.
void on_stop(int signal)
{
    stop_signal.store(signal);
    for (int s : kStopSignals)
        set_action(s, s == SIGPIPE ? SIG_IGN : SIG_DFL);
}

} // namespace

StopSignals::StopSignals()
{
    for (int s : kStopSignals)
        set_action(s, on_stop);
}

StopSignals::~StopSignals()
{
    for (int s : kStopSignals)
        set_action(s, SIG_DFL);
}

int StopSignals::caught()
{
    return stop_signal.load();
}
