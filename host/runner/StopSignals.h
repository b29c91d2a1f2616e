// Ctrl-C and SIGTERM while a render runs: the render ends at its next vector, so that
// the file is finished with a header that counts what it holds. A second signal ends
// the process at once.
#pragma once

class StopSignals
{
public:
    // Catches SIGINT and SIGTERM from here on.
    StopSignals();
    // Gives both back their default.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the render to stop, or 0.
    static int caught();
};
