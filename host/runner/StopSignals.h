// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) and a reader of standard output that has
// gone (SIGPIPE) while a render runs: the render ends at its next vector, so that the
// file is finished with a header that counts what it holds. A second signal of the
// first three ends the process at once; writes to a reader that is gone fail.
#pragma once

class StopSignals
{
public:
    // Catches the four signals from here on.
    StopSignals();
    // Gives them back their default.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the render to stop, or 0.
    static int caught();
};
