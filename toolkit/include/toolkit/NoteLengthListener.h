// The timing of a pluck cycle: the pause after each string, speed and fuzz.
#pragma once

class NoteLengthListener
{
public:
    // ms: the pause that follows string in the cycle.
    virtual void setNoteLength(long string, long ms) = 0;
    virtual long getNoteLength(long string) = 0;
    virtual void setSpeed(long percent) = 0;
    virtual long getSpeed() = 0;
    virtual void setFuzzy(float amount) = 0;
    virtual float getFuzzy() = 0;
    virtual ~NoteLengthListener() = default;
};
