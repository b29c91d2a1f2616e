#include "shruti/ShrutiGenerator.h"

#include <cstring>

#include "host/console.h"
#include "platform/vector_ops.h"
#include "tampura/DroneRules.h"
#include "tampura/ParameterRules.h"

namespace
{

const char* const kKeys[ShrutiGenerator::kParameters] = {
    "PR_SG_QUALITY",   "PR_SG_G_FADER",   "PR_SG_G_SEMI",    "PR_SG_G_CENTS",   "PR_SG_G_TENTHS",
    "PR_SG_S_1_ON",    "PR_SG_S_2_ON",    "PR_SG_S_3_ON",    "PR_SG_S_4_ON",    "PR_SG_S_5_ON",
    "PR_SG_S_1_FADER", "PR_SG_S_2_FADER", "PR_SG_S_3_FADER", "PR_SG_S_4_FADER", "PR_SG_S_5_FADER",
    "PR_SG_S_1_SEMI",  "PR_SG_S_1_CENT",  "PR_SG_S_1_TENTH", "PR_SG_S_2_SEMI",  "PR_SG_S_2_CENT",
    "PR_SG_S_2_TENTH", "PR_SG_S_3_SEMI",  "PR_SG_S_3_CENT",  "PR_SG_S_3_TENTH", "PR_SG_S_4_SEMI",
    "PR_SG_S_4_CENT",  "PR_SG_S_4_TENTH", "PR_SG_S_5_SEMI",  "PR_SG_S_5_CENT",  "PR_SG_S_5_TENTH",
    "PR_SG_GT_SEMI",   "PR_SG_GT_CENTS",  "PR_SG_GT_TENTHS",
};

const char* const kStringKeys[ShrutiGenerator::kStringParameters] = {
    "SG_STRING_FILE_1", "SG_STRING_FILE_2", "SG_STRING_FILE_3",
    "SG_STRING_FILE_4", "SG_STRING_FILE_5",
};

const char* const kSwitchNames[5][2] = {
    {"Swtch1", "String 1 switch"}, {"Swtch2", "String 2 switch"}, {"Swtch3", "String 3 switch"},
    {"Swtch4", "String 4 switch"}, {"Swtch5", "String 5 switch"},
};
const char* const kFaderNames[5][2] = {
    {"Fader1", "String 1 Level"}, {"Fader2", "String 2 Level"}, {"Fader3", "String 3 Level"},
    {"Fader4", "String 4 Level"}, {"Fader5", "String 5 Level"},
};
// Short and long names of each string's semitones, cents and tenths.
const char* const kStringTuningNames[5][3][2] = {
    {{"Semis1", "String 1 Semitones"}, {"Cents1", "String 1 Cents"}, {"Tenth1", "String 1 Tenths"}},
    {{"Semis2", "String 2 Semitones"}, {"Cents2", "String 2 Cents"}, {"Tenth2", "String 2 Tenths"}},
    {{"Semis3", "String 3 Semitones"}, {"Cents3", "String 3 Cents"}, {"Tenth3", "String 3 Tenths"}},
    {{"Semis4", "String 4 Semitones"}, {"Cents4", "String 4 Cents"}, {"Tenth4", "String 4 Tenths"}},
    {{"Semis5", "String 5 Semitones"}, {"Cents5", "String 5 Cents"}, {"Tenth5", "String 5 Tenths"}},
};

// Semitones, cents and tenths: ranges and units.
const int32_t kTuningRange[3] = {24, 50, 50};
const char* const kTuningUnits[3] = {"semitones", "cents", "tenths"};

ParameterDescriptor ranged(int index, int32_t range, const char* shortName, const char* longName,
                           const char* unit)
{
    return ParameterDescriptor{
        ParameterDescriptor::Ranged, -range, range, 1, 1, longName, unit, shortName,
        static_cast<int16_t>(index), 0.0f};
}

ParameterDescriptor plain(int index, int32_t kind, float defaultValue, const char* shortName,
                          const char* longName, const char* unit)
{
    return ParameterDescriptor{
        kind, 0, 0, 0, 0, longName, unit, shortName, static_cast<int16_t>(index), defaultValue};
}

} // namespace

ShrutiGenerator::ShrutiGenerator(long, bool faderEnabled, long version)
    : mixBuffers{nullptr, nullptr}, quality(2),
      generalLevel(faderEnabled ? 1.0f : -1.0f), descriptors{}, bypass(false), vectorSize(0),
      sampleRate(0.0f), mixBufferCapacity(0), generalFaderEnabled(faderEnabled), versionText{},
      buildDate("Apr 18 2009 21:33:59")
{
    handler = this;
    formatVersionText(versionText, sizeof versionText, version);
    for (ShrutiString& s : strings)
    {
        s.renderLock = &renderLock;
        totalTuning.listeners.append(&s);
    }
    fillDescriptors();
}

ShrutiGenerator::~ShrutiGenerator()
{
    delete[] mixBuffers[0];
    delete[] mixBuffers[1];
    soundFiles.deleteAll();
}

void ShrutiGenerator::fillDescriptors()
{
    descriptors[0] = ParameterDescriptor{
        ParameterDescriptor::Ranged, 0, 2, 1, 0, "Quality", "", "Qlty", 0, 2.0f};
    descriptors[1] =
        plain(1, ParameterDescriptor::Plain, 0.0f, "General Level", "General Level", "db");
    descriptors[2] = ranged(2, 24, "Semis", "Global Semitones", "semitones");
    descriptors[3] = ranged(3, 50, "Cents", "Global Cents", "cents");
    descriptors[4] = ranged(4, 50, "Tenths", "Global Tenths", "tenths");
    for (int k = 0; k < kStrings; ++k)
    {
        descriptors[5 + k] = plain(5 + k, ParameterDescriptor::Switch, 0.0f, kSwitchNames[k][0],
                                   kSwitchNames[k][1], "");
        descriptors[10 + k] = plain(10 + k, ParameterDescriptor::Plain, 0.5f, kFaderNames[k][0],
                                    kFaderNames[k][1], "db");
        for (int r = 0; r < 3; ++r)
        {
            const int i = 15 + 3 * k + r;
            descriptors[i] = ranged(i, kTuningRange[r], kStringTuningNames[k][r][0],
                                    kStringTuningNames[k][r][1], kTuningUnits[r]);
        }
    }
    descriptors[30] = ranged(30, 24, "Global Semis", "Global Semitones", "semitones");
    descriptors[31] = ranged(31, 50, "Global Cents", "Global Cents", "cents");
    descriptors[32] = ranged(32, 50, "Global Tenths", "Global Tenths", "tenths");
}

// ---- sound files ----

bool ShrutiGenerator::selectFile(long k, const char* fileName)
{
    if (!validString(k))
        return false;
    return selectSoundFile(soundFiles, strings[k], fileName);
}

void ShrutiGenerator::activateString(long k)
{
    setOn(k, true);
}

bool ShrutiGenerator::selectFileForAll(const char* fileName)
{
    bool any = false;
    for (int k = 0; k < kStrings; ++k)
        any = selectFile(k, fileName) || any;
    return any;
}

void ShrutiGenerator::activateAllStrings()
{
    for (int k = 0; k < kStrings; ++k)
        activateString(k);
}

// ---- versions ----

const char* ShrutiGenerator::getVersion()
{
    return versionText;
}

const char* ShrutiGenerator::getBuildDate()
{
    return buildDate;
}

// ---- parameters ----

long ShrutiGenerator::getParameterCount()
{
    return kParameters;
}

const char* ShrutiGenerator::getParameterUID(long index)
{
    if (index >= 0 && index < kParameters)
        return kKeys[index];
    error("No parameter with index=%d\n", static_cast<int>(index));
    return "UNKNOWN";
}

long ShrutiGenerator::getParameterIndex(const char* key)
{
    for (int i = 0; i < kParameters; ++i)
        if (key != nullptr && std::strcmp(kKeys[i], key) == 0)
            return i;
    error("No parameter with UID=%s\n", key != nullptr ? key : "");
    return -1;
}

void ShrutiGenerator::setParameter(long i, float v)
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
    else if (i >= 15 && i <= 29)
    {
        const long k = (i - 15) / 3;
        const long r = (i - 15) % 3;
        if (r == 0)
            setStringSemitones(k, parameterToInt(v));
        else if (r == 1)
            setStringCents(k, parameterToInt(v));
        else
            setStringTenths(k, parameterToInt(v));
    }
    else if (i == 30)
        setGlobalSemitones(parameterToInt(v));
    else if (i == 31)
        setGlobalCents(parameterToInt(v));
    else if (i == 32)
        setGlobalTenths(parameterToInt(v));
}

float ShrutiGenerator::getParameter(long i)
{
    if (i == 0)
        return static_cast<float>(quality);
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
    if (i >= 15 && i <= 29)
    {
        const long k = (i - 15) / 3;
        const long r = (i - 15) % 3;
        if (r == 0)
            return static_cast<float>(getStringSemitones(k));
        if (r == 1)
            return static_cast<float>(getStringCents(k));
        return static_cast<float>(getStringTenths(k));
    }
    if (i == 30)
        return static_cast<float>(globalTuning.semitones);
    if (i == 31)
        return static_cast<float>(parameterToInt(globalTuning.cents));
    if (i == 32)
        return static_cast<float>(globalTuning.tenths);
    return 0.0f;
}

void ShrutiGenerator::getParameterDisplay(long i, char* text, size_t size)
{
    if (i == 0)
        displayInteger(text, size, quality);
    else if (i == 1)
        displayLinear(text, size, generalLevel);
    else if ((i >= 2 && i <= 4) || (i >= 15 && i <= 32))
        displayInteger(text, size, truncateToInt32(getParameter(i)));
    else if (i >= 5 && i <= 9)
        displaySwitch(text, size, isOn(i - 5));
    else if (i >= 10 && i <= 14)
        displayDecibels(text, size, getFader(i - 10));
    else
        displayNothing(text, size);
}

long ShrutiGenerator::getStringParameterCount()
{
    return kStringParameters;
}

const char* ShrutiGenerator::getStringParameterUID(long index)
{
    if (index >= 0 && index < kStringParameters)
        return kStringKeys[index];
    error("No parameter string with index=%d\n", static_cast<int>(index));
    return "UNKNOWN";
}

long ShrutiGenerator::getStringParameterIndex(const char* key)
{
    for (int i = 0; i < kStringParameters; ++i)
        if (key != nullptr && std::strcmp(kStringKeys[i], key) == 0)
            return i;
    error("No parameter with UID=%s\n", key != nullptr ? key : "");
    return -1;
}

const char* ShrutiGenerator::getStringParameter(long index)
{
    if (!validString(index))
    {
        error("Bad index %d for ShrutiGenerator::getStringParameter\n", static_cast<int>(index));
        return "";
    }
    return strings[index].name;
}

void ShrutiGenerator::setStringParameter(long index, const char* value)
{
    if (!validString(index))
    {
        error("Bad index %d for ShrutiGenerator::setStringParameter\n", static_cast<int>(index));
        return;
    }
    selectFile(index, value != nullptr ? value : "");
}

// ---- switches and levels ----

void ShrutiGenerator::setOn(long k, bool on)
{
    if (validString(k))
        strings[k].on = on;
}

bool ShrutiGenerator::isOn(long k)
{
    return validString(k) && strings[k].on;
}

void ShrutiGenerator::setFader(long k, float level)
{
    if (validString(k))
        strings[k].level = level;
}

void ShrutiGenerator::setGeneralFader(float level)
{
    if (generalFaderEnabled)
        generalLevel = level;
}

float ShrutiGenerator::getFader(long k)
{
    return validString(k) ? strings[k].level.load() : 0.0f;
}

float ShrutiGenerator::getGeneralFader()
{
    return generalLevel;
}

// ---- pitch ----

void ShrutiGenerator::setStringSemitones(long k, long value)
{
    if (validString(k))
        setOwnSemitones(strings[k], value);
}

void ShrutiGenerator::setStringCents(long k, long value)
{
    if (validString(k))
        setOwnCents(strings[k], value);
}

void ShrutiGenerator::setStringTenths(long k, long value)
{
    if (validString(k))
        setOwnTenths(strings[k], value);
}

long ShrutiGenerator::getStringSemitones(long k)
{
    return validString(k) ? ownSemitones(strings[k]) : 0;
}

long ShrutiGenerator::getStringCents(long k)
{
    return validString(k) ? ownCents(strings[k]) : 0;
}

long ShrutiGenerator::getStringTenths(long k)
{
    return validString(k) ? ownTenths(strings[k]) : 0;
}

long ShrutiGenerator::getSemitones()
{
    return mainTuning.semitones;
}

long ShrutiGenerator::getCents()
{
    return parameterToInt(mainTuning.cents);
}

long ShrutiGenerator::getTenths()
{
    return mainTuning.tenths;
}

void ShrutiGenerator::setSemitones(long value)
{
    setPartSemitones(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void ShrutiGenerator::setCents(long value)
{
    setPartCents(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void ShrutiGenerator::setTenths(long value)
{
    setPartTenths(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void ShrutiGenerator::setGlobalSemitones(long value)
{
    setPartSemitones(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

void ShrutiGenerator::setGlobalCents(long value)
{
    setPartCents(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

void ShrutiGenerator::setGlobalTenths(long value)
{
    setPartTenths(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

// ---- options ----

void ShrutiGenerator::setQuality(long q)
{
    const int32_t v = foldQuality(q);
    quality = v;
    for (ShrutiString& s : strings)
        s.player.quality = static_cast<int16_t>(v);
}

long ShrutiGenerator::getQuality()
{
    return quality;
}

void ShrutiGenerator::prepareBuffers()
{
    if (mixBufferCapacity < vectorSize)
    {
        delete[] mixBuffers[0];
        delete[] mixBuffers[1];
        mixBuffers[0] = new float[vectorSize];
        mixBuffers[1] = new float[vectorSize];
        mixBufferCapacity = vectorSize;
    }
    if (vectorSize > 0)
    {
        platform::vclear(mixBuffers[0], vectorSize);
        platform::vclear(mixBuffers[1], vectorSize);
    }
    for (ShrutiString& s : strings)
        s.player.prepare(static_cast<short>(vectorSize), sampleRate);
}
