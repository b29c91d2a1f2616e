// Pitch: each string's own offset, and the engine's main tuning.
#pragma once

class NotePitchListener
{
public:
    virtual void setStringSemitones(long string, long semitones) = 0;
    virtual void setStringCents(long string, long cents) = 0;
    virtual void setStringTenths(long string, long tenths) = 0;
    virtual long getStringSemitones(long string) = 0;
    virtual long getStringCents(long string) = 0;
    virtual long getStringTenths(long string) = 0;
    virtual void setSemitones(long semitones) = 0;
    virtual void setCents(long cents) = 0;
    virtual void setTenths(long tenths) = 0;
    virtual long getSemitones() = 0;
    virtual long getCents() = 0;
    virtual long getTenths() = 0;
    virtual ~NotePitchListener() = default;
};
