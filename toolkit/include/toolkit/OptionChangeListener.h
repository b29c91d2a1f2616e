// Interpolation quality, and the engine's version texts.
#pragma once

class OptionChangeListener
{
public:
    // quality 0, 1 or 2.
    virtual void setQuality(long quality) = 0;
    virtual long getQuality() = 0;
    // "Version ?" unless the engine says otherwise.
    virtual const char* getVersion();
    // The day this module was built, as the compiler writes it ("Apr 18 2009").
    virtual const char* getBuildDate();
    virtual ~OptionChangeListener() = default;
};
