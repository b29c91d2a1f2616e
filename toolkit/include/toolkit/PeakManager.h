// What the peak meter reads of an engine.
#pragma once

#include "toolkit/SharedValue.h"

class PeakManager
{
public:
    // A peak is measured on the audio thread and read on the scheduler thread.
    using Peak = SharedValue<float>;

    // Outputs to meter: 2 or 4 (any other count measures nothing).
    virtual short getChannelCount() = 0;
    virtual long getVectorSize() = 0;
    // The engine's four peak values.
    virtual Peak* getPeaks() = 0;
    // The engine makes sound now.
    virtual bool isActive() = 0;
    virtual ~PeakManager() = default;
};
