// The levels of an engine's strings and its general level.
#pragma once

class FaderListener
{
public:
    virtual void setFader(long string, float level) = 0;
    virtual void setGeneralFader(float level) = 0;
    virtual float getFader(long string) = 0;
    virtual float getGeneralFader() = 0;
    virtual ~FaderListener() = default;
};
