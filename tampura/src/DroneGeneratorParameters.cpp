// The parameters every drone generator has: quality, general level, main tuning,
// the strings' switches, levels and tunings, the global tuning and the strings'
// sound files, over each generator's own keys.
#include <cstring>

#include "host/console.h"
#include "tampura/DroneGenerator.h"
#include "tampura/ParameterRules.h"

namespace
{

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

bool DroneGenerator::inStringTuning(long i) const
{
    return i >= traits_.firstStringTuning && i < traits_.firstStringTuning + 3 * kStrings;
}

bool DroneGenerator::inGlobalTuning(long i) const
{
    return i >= traits_.firstGlobalTuning && i < traits_.firstGlobalTuning + 3;
}

long DroneGenerator::findKey(const char* key, bool stringParameter)
{
    const long count = stringParameter ? kStringParameters : getParameterCount();
    if (key != nullptr)
        for (long i = 0; i < count; ++i)
            if (strcmp(stringParameter ? stringParameterKey(i) : parameterKey(i), key) == 0)
                return i;
    error("No parameter with UID=%s\n", orEmpty(key));
    return -1;
}

const char* DroneGenerator::getParameterUID(long index)
{
    if (index >= 0 && index < getParameterCount())
        return parameterKey(index);
    error("No parameter with index=%ld\n", index);
    return "UNKNOWN";
}

long DroneGenerator::getParameterIndex(const char* key)
{
    return findKey(key, false);
}

void DroneGenerator::setParameter(long i, float v)
{
    if (i == 0)
        setQuality(parameterToInt(v));
    else if (i == 1)
        setGeneralFader(v);
    else if (i == 2)
        setSemitones(parameterToInt(v));
    else if (i == 3)
        setCents(parameterToInt(v));
    else if (i == 4)
        setTenths(parameterToInt(v));
    else if (i >= 5 && i <= 9)
        setOn(i - 5, v > 0.5f);
    else if (i >= 10 && i <= 14)
        setFader(i - 10, v);
    else if (inStringTuning(i))
    {
        const long k = (i - traits_.firstStringTuning) / 3;
        const long value = parameterToInt(v);
        switch ((i - traits_.firstStringTuning) % 3)
        {
        case 0:
            setStringSemitones(k, value);
            break;
        case 1:
            setStringCents(k, value);
            break;
        default:
            setStringTenths(k, value);
            break;
        }
    }
    else if (i == traits_.firstGlobalTuning)
        setGlobalSemitones(parameterToInt(v));
    else if (i == traits_.firstGlobalTuning + 1)
        setGlobalCents(parameterToInt(v));
    else if (i == traits_.firstGlobalTuning + 2)
        setGlobalTenths(parameterToInt(v));
}

float DroneGenerator::getParameter(long i)
{
    if (i == 0)
        return static_cast<float>(quality.load());
    if (i == 1)
        return generalLevel;
    if (i == 2)
        return static_cast<float>(getSemitones());
    if (i == 3)
        return static_cast<float>(getCents());
    if (i == 4)
        return static_cast<float>(getTenths());
    if (i >= 5 && i <= 9)
        return isOn(i - 5) ? 1.0f : 0.0f;
    if (i >= 10 && i <= 14)
        return getFader(i - 10);
    if (inStringTuning(i))
    {
        const long k = (i - traits_.firstStringTuning) / 3;
        switch ((i - traits_.firstStringTuning) % 3)
        {
        case 0:
            return static_cast<float>(getStringSemitones(k));
        case 1:
            return static_cast<float>(getStringCents(k));
        default:
            return static_cast<float>(getStringTenths(k));
        }
    }
    if (i == traits_.firstGlobalTuning)
        return static_cast<float>(globalTuning.semitones);
    if (i == traits_.firstGlobalTuning + 1)
        return static_cast<float>(parameterToInt(globalTuning.cents));
    if (i == traits_.firstGlobalTuning + 2)
        return static_cast<float>(globalTuning.tenths);
    return 0.0f;
}

void DroneGenerator::getParameterDisplay(long i, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    if (i == 0)
        displayInteger(text, size, quality);
    else if (i == 1)
        displayLinear(text, size, generalLevel);
    else if ((i >= 2 && i <= 4) || inStringTuning(i) || inGlobalTuning(i))
        displayInteger(text, size, truncateToInt32(getParameter(i)));
    else if (i >= 5 && i <= 9)
        displaySwitch(text, size, isOn(i - 5));
    else if (i >= 10 && i <= 14)
        displayDecibels(text, size, getFader(i - 10));
    else
        displayNothing(text, size);
}

long DroneGenerator::getStringParameterCount()
{
    return kStringParameters;
}

const char* DroneGenerator::getStringParameterUID(long index)
{
    if (index >= 0 && index < kStringParameters)
        return stringParameterKey(index);
    error("No parameter string with index=%ld\n", index);
    return "UNKNOWN";
}

long DroneGenerator::getStringParameterIndex(const char* key)
{
    return findKey(key, true);
}

const char* DroneGenerator::getStringParameter(long index)
{
    if (!validString(index))
    {
        error("Bad index %ld for %s::getStringParameter\n", index, traits_.className);
        return "";
    }
    return voice(index).name;
}

void DroneGenerator::setStringParameter(long index, const char* value)
{
    if (!validString(index))
    {
        error("Bad index %ld for %s::setStringParameter\n", index, traits_.className);
        return;
    }
    selectFile(index, orEmpty(value));
}
