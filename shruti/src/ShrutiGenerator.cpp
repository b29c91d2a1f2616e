#include "shruti/ShrutiGenerator.h"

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

// The string tunings stand at 15 to 29, the global tuning at 30 to 32.
const DroneGenerator::Traits kTraits = {"ShrutiGenerator", "Apr 18 2009 21:33:59", -1.0f, 15, 30};

} // namespace

ShrutiGenerator::ShrutiGenerator(long, bool faderEnabled, long version)
    : DroneGenerator(kTraits, faderEnabled, version), descriptors{}, sampleRate(0.0f)
{
    for (int k = 0; k < kStrings; ++k)
        attachString(k, strings[k]);
    fillDescriptors();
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

long ShrutiGenerator::getParameterCount()
{
    return kParameters;
}

const char* ShrutiGenerator::parameterKey(long index) const
{
    return kKeys[index];
}

const char* ShrutiGenerator::stringParameterKey(long index) const
{
    return kStringKeys[index];
}

void ShrutiGenerator::setGeneralFader(float level)
{
    if (generalFaderEnabled)
        generalLevel = level;
}

void ShrutiGenerator::prepareBuffers()
{
    // No vector runs while the signals are set up: the players take their sounds
    // now, before they are fitted to them.
    startHandingSoundsOver();
    prepareMixBuffers();
    for (ShrutiString& s : strings)
        s.player.prepare(static_cast<short>(vectorSize), sampleRate);
}
