// Told the frequency ratio of a tuning group whenever the group changes.
#pragma once

class TuningListener
{
public:
    virtual void tuningChanged(float ratio) = 0;
    virtual ~TuningListener() = default;
};
