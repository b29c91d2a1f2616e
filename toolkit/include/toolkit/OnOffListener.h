// Switching an engine's strings on and off.
#pragma once

class OnOffListener
{
public:
    virtual void setOn(long string, bool on) = 0;
    virtual bool isOn(long string) = 0;
    virtual ~OnOffListener() = default;
};
