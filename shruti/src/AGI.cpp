#include "shruti/AGI.h"

#include "toolkit/PluginBundle.h"

AGI::AGI() : vectorSize(0), performCount(0)
{
    getPluginBundle();
}

void AGI::setVectorSize(int n)
{
    vectorSize = n;
}

void AGI::startSignals(float sampleRate, long n)
{
    setSampleRate(sampleRate);
    setVectorSize(static_cast<int>(n));
    prepare();
}

bool AGI::performVector(bool disabled, float** signals)
{
    ++performCount;
    if (disabled)
        return false;
    process(signals);
    return true;
}
