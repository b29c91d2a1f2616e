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

void AGI::startSignals(float sampleRate, int n)
{
    setSampleRate(sampleRate);
    setVectorSize(n);
    prepare();
}

void AGI::performVector(bool disabled, float** signals)
{
    ++performCount;
    if (!disabled)
        process(signals);
}
