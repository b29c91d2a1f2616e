// The parameters of a drone generator, set, read and shown by the role of their row:
// quality, general level, the main and global tunings, the strings' switches, levels
// and tunings, the pluck cycle's parts, and the strings' sound files.
#include <cstring>

#include "host/console.h"
#include "tampura/DroneGenerator.h"
#include "toolkit/ParameterRules.h"

namespace
{

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

long DroneGenerator::getParameterCount()
{
    return traits_.parameters.count();
}

const char* DroneGenerator::getParameterUID(long index)
{
    if (traits_.parameters.has(index))
        return traits_.parameters[index].key;
    error("No parameter with index=%ld\n", index);
    return "UNKNOWN";
}

long DroneGenerator::getParameterIndex(const char* key)
{
    const long index = traits_.parameters.find(key);
    if (index < 0)
        error("No parameter with UID=%s\n", orEmpty(key));
    return index;
}

void DroneGenerator::setParameter(long index, float value)
{
    if (traits_.parameters.has(index))
        setPart(traits_.parameters[index].role, value);
}

float DroneGenerator::getParameter(long index)
{
    return traits_.parameters.has(index) ? part(traits_.parameters[index].role) : 0.0f;
}

void DroneGenerator::getParameterDisplay(long index, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    if (traits_.parameters.has(index))
        displayPart(traits_.parameters[index].role, text, size);
    else
        displayNothing(text, size);
}

void DroneGenerator::setPart(const DroneRole& role, float v)
{
    const long k = role.string;
    NoteLengthListener* cycle = pluckCycle();
    switch (role.part)
    {
    case DroneRole::Quality:
        setQuality(parameterToInt(v));
        break;
    case DroneRole::GeneralLevel:
        setGeneralFader(v);
        break;
    case DroneRole::MainSemitones:
        setSemitones(parameterToInt(v));
        break;
    case DroneRole::MainCents:
        setCents(parameterToInt(v));
        break;
    case DroneRole::MainTenths:
        setTenths(parameterToInt(v));
        break;
    case DroneRole::GlobalSemitones:
        setGlobalSemitones(parameterToInt(v));
        break;
    case DroneRole::GlobalCents:
        setGlobalCents(parameterToInt(v));
        break;
    case DroneRole::GlobalTenths:
        setGlobalTenths(parameterToInt(v));
        break;
    case DroneRole::StringOn:
        setOn(k, v > 0.5f);
        break;
    case DroneRole::StringLevel:
        setFader(k, v);
        break;
    case DroneRole::StringSemitones:
        setStringSemitones(k, parameterToInt(v));
        break;
    case DroneRole::StringCents:
        setStringCents(k, parameterToInt(v));
        break;
    case DroneRole::StringTenths:
        setStringTenths(k, parameterToInt(v));
        break;
    case DroneRole::Gap:
        if (cycle != nullptr)
            cycle->setNoteLength(k, truncateToCount(v));
        break;
    case DroneRole::Speed:
        if (cycle != nullptr)
            cycle->setSpeed(truncateToInt32(v));
        break;
    case DroneRole::Fuzz:
        if (cycle != nullptr)
            cycle->setFuzzy(v);
        break;
    }
}

float DroneGenerator::part(const DroneRole& role)
{
    const long k = role.string;
    NoteLengthListener* cycle = pluckCycle();
    switch (role.part)
    {
    case DroneRole::Quality:
        return static_cast<float>(quality.load());
    case DroneRole::GeneralLevel:
        return generalLevel;
    case DroneRole::MainSemitones:
        return static_cast<float>(getSemitones());
    case DroneRole::MainCents:
        return static_cast<float>(getCents());
    case DroneRole::MainTenths:
        return static_cast<float>(getTenths());
    case DroneRole::GlobalSemitones:
        return static_cast<float>(globalTuning.semitones);
    case DroneRole::GlobalCents:
        return static_cast<float>(parameterToInt(globalTuning.cents));
    case DroneRole::GlobalTenths:
        return static_cast<float>(globalTuning.tenths);
    case DroneRole::StringOn:
        return isOn(k) ? 1.0f : 0.0f;
    case DroneRole::StringLevel:
        return getFader(k);
    case DroneRole::StringSemitones:
        return static_cast<float>(getStringSemitones(k));
    case DroneRole::StringCents:
        return static_cast<float>(getStringCents(k));
    case DroneRole::StringTenths:
        return static_cast<float>(getStringTenths(k));
    case DroneRole::Gap:
        return cycle != nullptr ? static_cast<float>(cycle->getNoteLength(k)) : 0.0f;
    case DroneRole::Speed:
        return cycle != nullptr ? static_cast<float>(cycle->getSpeed()) : 0.0f;
    case DroneRole::Fuzz:
        return cycle != nullptr ? cycle->getFuzzy() : 0.0f;
    }
    return 0.0f;
}

void DroneGenerator::displayPart(const DroneRole& role, char* text, size_t size)
{
    switch (role.part)
    {
    case DroneRole::Quality:
        displayInteger(text, size, quality);
        break;
    case DroneRole::GeneralLevel:
        displayLinear(text, size, generalLevel);
        break;
    case DroneRole::StringOn:
        displaySwitch(text, size, isOn(role.string));
        break;
    case DroneRole::StringLevel:
        displayDecibels(text, size, getFader(role.string));
        break;
    case DroneRole::Speed:
        // The percent itself, beyond the float's 24 bits too.
        displayInteger(text, size, pluckCycle() != nullptr ? pluckCycle()->getSpeed() : 0);
        break;
    default:
        // Tunings, gaps, the speed and the fuzz: the integer part of the value.
        displayInteger(text, size, truncateToInt32(part(role)));
        break;
    }
}

long DroneGenerator::getStringParameterCount()
{
    return kStringParameters;
}

const char* DroneGenerator::getStringParameterUID(long index)
{
    if (index >= 0 && index < kStringParameters)
        return traits_.stringKeys[index];
    error("No parameter string with index=%ld\n", index);
    return "UNKNOWN";
}

long DroneGenerator::getStringParameterIndex(const char* key)
{
    if (key != nullptr)
        for (long i = 0; i < kStringParameters; ++i)
            if (strcmp(traits_.stringKeys[i], key) == 0)
                return i;
    error("No parameter with UID=%s\n", orEmpty(key));
    return -1;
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
