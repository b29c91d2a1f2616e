// The parameter half of the tampura generator: 40 float parameters and one string
// parameter per string's sound file.
#include <cstring>

#include "host/console.h"
#include "tampura/ParameterRules.h"
#include "tampura/TSP.h"
#include "tampura/TampuraGenerator.h"

namespace
{

struct FloatParameter
{
    const char* key;
    ParameterDescriptor descriptor;
};

using D = ParameterDescriptor;

#define SWITCH(n)                                                                                  \
    {"PR_S_" #n "_ON", {D::Switch, 0, 0, 0, 0, "String " #n " switch", "", "Swtch" #n, 0, 0.0f}}
#define FADER(n)                                                                                   \
    {"PR_S_" #n "_FADER", {D::Plain, 0, 0, 0, 0, "String " #n " Level", "db", "Fader" #n, 0, 0.5f}}
#define GAP(n, ordinal)                                                                            \
    {"PR_S_GAP_" #n,                                                                               \
     {D::Ranged, 400, 12000, 100, 1000, ordinal " Gap", "Milliseconds", "Gap-" #n, 0, 1000.0f}}
#define STRING_TUNING(n)                                                                           \
    {"PR_S_" #n "_SEMI",                                                                           \
     {D::Ranged, -24, 24, 1, 1, "String " #n " Semitones", "semitones", "Semis" #n, 0, 0.0f}},     \
        {"PR_S_" #n "_CENT",                                                                       \
         {D::Ranged, -50, 50, 1, 1, "String " #n " Cents", "cents", "Cents" #n, 0, 0.0f}},         \
        {"PR_S_" #n "_TENTH",                                                                      \
         {D::Ranged, -50, 50, 1, 1, "String " #n " Tenths", "tenths", "Tenth" #n, 0, 0.0f}}

const FloatParameter kFloatParameters[TampuraGenerator::kParameters] = {
    {"PR_QUALITY", {D::Ranged, 0, 2, 1, 0, "Quality", "", "Qlty", 0, 2.0f}},
    {"PR_G_FADER", {D::Plain, 0, 0, 0, 0, "General Level", "db", "General Level", 0, 0.0f}},
    {"PR_G_SEMI", {D::Ranged, -24, 24, 1, 1, "Main Semitones", "semitones", "Semis", 0, 0.0f}},
    {"PR_G_CENTS", {D::Ranged, -50, 50, 1, 1, "Main Cents", "cents", "Cents", 0, 0.0f}},
    {"PR_G_TENTHS", {D::Ranged, -50, 50, 1, 1, "Main Tenths", "tenths", "Tenths", 0, 0.0f}},
    SWITCH(1),
    SWITCH(2),
    SWITCH(3),
    SWITCH(4),
    SWITCH(5),
    FADER(1),
    FADER(2),
    FADER(3),
    FADER(4),
    FADER(5),
    GAP(1, "First"),
    GAP(2, "Second"),
    GAP(3, "Third"),
    GAP(4, "Fourth"),
    GAP(5, "Fifth"),
    STRING_TUNING(1),
    STRING_TUNING(2),
    STRING_TUNING(3),
    STRING_TUNING(4),
    STRING_TUNING(5),
    {"PR_G_SPEED", {D::Ranged, 25, 300, 1, 5, "Speed", "%", "Speed", 0, 100.0f}},
    {"PR_G_FUZZ_AMOUNT", {D::Plain, 0, 0, 0, 0, "Speed variation", "", "Fuzzy", 0, 0.0f}},
    {"PR_GT_SEMI",
     {D::Ranged, -24, 24, 1, 1, "Global Semitones", "semitones", "Global Semis", 0, 0.0f}},
    {"PR_GT_CENTS", {D::Ranged, -50, 50, 1, 1, "Global Cents", "cents", "Global Cents", 0, 0.0f}},
    {"PR_GT_TENTHS",
     {D::Ranged, -50, 50, 1, 1, "Global Tenths", "tenths", "Global Tenths", 0, 0.0f}},
};

#undef SWITCH
#undef FADER
#undef GAP
#undef STRING_TUNING

const char* const kStringParameterKeys[TampuraGenerator::kStringParameters] = {
    "STRING_FILE_1", "STRING_FILE_2", "STRING_FILE_3", "STRING_FILE_4", "STRING_FILE_5"};

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Parameters 20 to 34: string (i - 20) / 3, component (i - 20) % 3.
const int kFirstStringTuning = 20;

} // namespace

void TampuraGenerator::fillDescriptors()
{
    for (int i = 0; i < kParameters; ++i)
    {
        descriptors[i] = kFloatParameters[i].descriptor;
        descriptors[i].index = static_cast<int16_t>(i);
    }
}

long TampuraGenerator::getParameterCount()
{
    return kParameters;
}

const char* TampuraGenerator::getParameterUID(long index)
{
    if (index >= 0 && index < kParameters)
        return kFloatParameters[index].key;
    error("No parameter with index=%ld\n", index);
    return "UNKNOWN";
}

long TampuraGenerator::getParameterIndex(const char* key)
{
    if (key != nullptr)
        for (int i = 0; i < kParameters; ++i)
            if (strcmp(kFloatParameters[i].key, key) == 0)
                return i;
    error("No parameter with UID=%s\n", orEmpty(key));
    return -1;
}

void TampuraGenerator::setParameter(long i, float v)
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
        setOn(i - 5, v > 0.5);
    else if (i >= 10 && i <= 14)
        setFader(i - 10, v);
    else if (i >= 15 && i <= 19)
        setNoteLength(i - 15, truncateToCount(v));
    else if (i >= kFirstStringTuning && i <= 34)
    {
        const long k = (i - kFirstStringTuning) / 3;
        const long value = parameterToInt(v);
        switch ((i - kFirstStringTuning) % 3)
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
    else if (i == 35)
        setSpeed(truncateToInt32(v));
    else if (i == 36)
        setFuzzy(v);
    else if (i == 37)
        setGlobalSemitones(parameterToInt(v));
    else if (i == 38)
        setGlobalCents(parameterToInt(v));
    else if (i == 39)
        setGlobalTenths(parameterToInt(v));
}

float TampuraGenerator::getParameter(long i)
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
    if (i >= 15 && i <= 19)
        return static_cast<float>(getNoteLength(i - 15));
    if (i >= kFirstStringTuning && i <= 34)
    {
        const long k = (i - kFirstStringTuning) / 3;
        switch ((i - kFirstStringTuning) % 3)
        {
        case 0:
            return static_cast<float>(getStringSemitones(k));
        case 1:
            return static_cast<float>(getStringCents(k));
        default:
            return static_cast<float>(getStringTenths(k));
        }
    }
    if (i == 35)
        return static_cast<float>(getSpeed());
    if (i == 36)
        return getFuzzy();
    if (i == 37)
        return static_cast<float>(globalTuning.semitones);
    if (i == 38)
        return static_cast<float>(parameterToInt(globalTuning.cents));
    if (i == 39)
        return static_cast<float>(globalTuning.tenths);
    return 0.0f;
}

void TampuraGenerator::getParameterDisplay(long i, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    if (i == 0)
        displayInteger(text, size, quality);
    else if (i == 1)
        displayLinear(text, size, generalLevel);
    else if ((i >= 2 && i <= 4) || (i >= 15 && i <= 34) || (i >= 37 && i <= 39))
        displayInteger(text, size, truncateToInt32(getParameter(i)));
    else if (i >= 5 && i <= 9)
        displaySwitch(text, size, isOn(i - 5));
    else if (i >= 10 && i <= 14)
        displayDecibels(text, size, getFader(i - 10));
    else if (i == 35)
        displayInteger(text, size, getSpeed());
    else if (i == 36)
        displayInteger(text, size, truncateToInt32(getFuzzy()));
    else
        displayNothing(text, size);
}

long TampuraGenerator::getStringParameterCount()
{
    return kStringParameters;
}

const char* TampuraGenerator::getStringParameterUID(long index)
{
    if (index >= 0 && index < kStringParameters)
        return kStringParameterKeys[index];
    error("No parameter string with index=%ld\n", index);
    return "UNKNOWN";
}

long TampuraGenerator::getStringParameterIndex(const char* key)
{
    if (key != nullptr)
        for (int i = 0; i < kStringParameters; ++i)
            if (strcmp(kStringParameterKeys[i], key) == 0)
                return i;
    error("No parameter with UID=%s\n", orEmpty(key));
    return -1;
}

const char* TampuraGenerator::getStringParameter(long index)
{
    if (!validString(index))
    {
        error("Bad index %ld for TampuraGenerator::getStringParameter\n", index);
        return "";
    }
    return strings[index].name;
}

void TampuraGenerator::setStringParameter(long index, const char* value)
{
    if (!validString(index))
    {
        error("Bad index %ld for TampuraGenerator::setStringParameter\n", index);
        return;
    }
    selectFile(index, orEmpty(value));
}
