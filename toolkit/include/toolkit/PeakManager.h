// What the peak meter reads of an engine.
#pragma once

class PeakManager
{
public:
    // Outputs to meter: 2 or 4 (any other count measures nothing).
    virtual short getChannelCount() = 0;
    virtual long getVectorSize() = 0;
    // The engine's four peak values.
    virtual float* getPeaks() = 0;
    // The engine makes sound now.
    virtual bool isActive() = 0;
    virtual ~PeakManager() = default;
};
