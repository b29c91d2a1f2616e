// Told of every beat the metronome counts.
#pragma once

class SimpleBeatListener
{
public:
    virtual ~SimpleBeatListener() = default;
    // Audio thread: beatNumber (1 to the bar's length) has just started.
    virtual void beat(int beatNumber) = 0;
};
