#include "toolkit/OptionChangeListener.h"

const char* OptionChangeListener::getVersion()
{
    return "Version ?";
}

const char* OptionChangeListener::getBuildDate()
{
    return __DATE__;
}
