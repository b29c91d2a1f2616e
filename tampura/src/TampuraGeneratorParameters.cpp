// The parameter half of the tampura generator: the keys and descriptors of its 40
// float parameters and 5 string parameters, and the gaps, speed and fuzz that only
// it has.
#include "tampura/ParameterRules.h"
#include "tampura/TampuraGenerator.h"

namespace
{

struct FloatParameter
{
    const char* key;
    ParameterDescriptor descriptor;
};

using D = ParameterDescriptor;

// clang-format off
// key, {kind, minimum, maximum, step, bigStep, long name, unit, short name, index (filled in
// by the constructor), default}
const FloatParameter kFloatParameters[TampuraGenerator::kParameters] = {
    {"PR_QUALITY", {D::Ranged, 0, 2, 1, 0, "Quality", "", "Qlty", 0, 2.0f}},
    {"PR_G_FADER", {D::Plain, 0, 0, 0, 0, "General Level", "db", "General Level", 0, 0.0f}},
    {"PR_G_SEMI", {D::Ranged, -24, 24, 1, 1, "Main Semitones", "semitones", "Semis", 0, 0.0f}},
    {"PR_G_CENTS", {D::Ranged, -50, 50, 1, 1, "Main Cents", "cents", "Cents", 0, 0.0f}},
    {"PR_G_TENTHS", {D::Ranged, -50, 50, 1, 1, "Main Tenths", "tenths", "Tenths", 0, 0.0f}},
    {"PR_S_1_ON", {D::Switch, 0, 0, 0, 0, "String 1 switch", "", "Swtch1", 0, 0.0f}},
    {"PR_S_2_ON", {D::Switch, 0, 0, 0, 0, "String 2 switch", "", "Swtch2", 0, 0.0f}},
    {"PR_S_3_ON", {D::Switch, 0, 0, 0, 0, "String 3 switch", "", "Swtch3", 0, 0.0f}},
    {"PR_S_4_ON", {D::Switch, 0, 0, 0, 0, "String 4 switch", "", "Swtch4", 0, 0.0f}},
    {"PR_S_5_ON", {D::Switch, 0, 0, 0, 0, "String 5 switch", "", "Swtch5", 0, 0.0f}},
    {"PR_S_1_FADER", {D::Plain, 0, 0, 0, 0, "String 1 Level", "db", "Fader1", 0, 0.5f}},
    {"PR_S_2_FADER", {D::Plain, 0, 0, 0, 0, "String 2 Level", "db", "Fader2", 0, 0.5f}},
    {"PR_S_3_FADER", {D::Plain, 0, 0, 0, 0, "String 3 Level", "db", "Fader3", 0, 0.5f}},
    {"PR_S_4_FADER", {D::Plain, 0, 0, 0, 0, "String 4 Level", "db", "Fader4", 0, 0.5f}},
    {"PR_S_5_FADER", {D::Plain, 0, 0, 0, 0, "String 5 Level", "db", "Fader5", 0, 0.5f}},
    {"PR_S_GAP_1", {D::Ranged, 400, 12000, 100, 1000, "First Gap", "Milliseconds", "Gap-1", 0, 1000.0f}},
    {"PR_S_GAP_2", {D::Ranged, 400, 12000, 100, 1000, "Second Gap", "Milliseconds", "Gap-2", 0, 1000.0f}},
    {"PR_S_GAP_3", {D::Ranged, 400, 12000, 100, 1000, "Third Gap", "Milliseconds", "Gap-3", 0, 1000.0f}},
    {"PR_S_GAP_4", {D::Ranged, 400, 12000, 100, 1000, "Fourth Gap", "Milliseconds", "Gap-4", 0, 1000.0f}},
    {"PR_S_GAP_5", {D::Ranged, 400, 12000, 100, 1000, "Fifth Gap", "Milliseconds", "Gap-5", 0, 1000.0f}},
    {"PR_S_1_SEMI", {D::Ranged, -24, 24, 1, 1, "String 1 Semitones", "semitones", "Semis1", 0, 0.0f}},
    {"PR_S_1_CENT", {D::Ranged, -50, 50, 1, 1, "String 1 Cents", "cents", "Cents1", 0, 0.0f}},
    {"PR_S_1_TENTH", {D::Ranged, -50, 50, 1, 1, "String 1 Tenths", "tenths", "Tenth1", 0, 0.0f}},
    {"PR_S_2_SEMI", {D::Ranged, -24, 24, 1, 1, "String 2 Semitones", "semitones", "Semis2", 0, 0.0f}},
    {"PR_S_2_CENT", {D::Ranged, -50, 50, 1, 1, "String 2 Cents", "cents", "Cents2", 0, 0.0f}},
    {"PR_S_2_TENTH", {D::Ranged, -50, 50, 1, 1, "String 2 Tenths", "tenths", "Tenth2", 0, 0.0f}},
    {"PR_S_3_SEMI", {D::Ranged, -24, 24, 1, 1, "String 3 Semitones", "semitones", "Semis3", 0, 0.0f}},
    {"PR_S_3_CENT", {D::Ranged, -50, 50, 1, 1, "String 3 Cents", "cents", "Cents3", 0, 0.0f}},
    {"PR_S_3_TENTH", {D::Ranged, -50, 50, 1, 1, "String 3 Tenths", "tenths", "Tenth3", 0, 0.0f}},
    {"PR_S_4_SEMI", {D::Ranged, -24, 24, 1, 1, "String 4 Semitones", "semitones", "Semis4", 0, 0.0f}},
    {"PR_S_4_CENT", {D::Ranged, -50, 50, 1, 1, "String 4 Cents", "cents", "Cents4", 0, 0.0f}},
    {"PR_S_4_TENTH", {D::Ranged, -50, 50, 1, 1, "String 4 Tenths", "tenths", "Tenth4", 0, 0.0f}},
    {"PR_S_5_SEMI", {D::Ranged, -24, 24, 1, 1, "String 5 Semitones", "semitones", "Semis5", 0, 0.0f}},
    {"PR_S_5_CENT", {D::Ranged, -50, 50, 1, 1, "String 5 Cents", "cents", "Cents5", 0, 0.0f}},
    {"PR_S_5_TENTH", {D::Ranged, -50, 50, 1, 1, "String 5 Tenths", "tenths", "Tenth5", 0, 0.0f}},
    {"PR_G_SPEED", {D::Ranged, 25, 300, 1, 5, "Speed", "%", "Speed", 0, 100.0f}},
    {"PR_G_FUZZ_AMOUNT", {D::Plain, 0, 0, 0, 0, "Speed variation", "", "Fuzzy", 0, 0.0f}},
    {"PR_GT_SEMI", {D::Ranged, -24, 24, 1, 1, "Global Semitones", "semitones", "Global Semis", 0, 0.0f}},
    {"PR_GT_CENTS", {D::Ranged, -50, 50, 1, 1, "Global Cents", "cents", "Global Cents", 0, 0.0f}},
    {"PR_GT_TENTHS", {D::Ranged, -50, 50, 1, 1, "Global Tenths", "tenths", "Global Tenths", 0, 0.0f}},
};
// clang-format on

const char* const kStringParameterKeys[TampuraGenerator::kStringParameters] = {
    "STRING_FILE_1", "STRING_FILE_2", "STRING_FILE_3", "STRING_FILE_4", "STRING_FILE_5"};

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

const char* TampuraGenerator::parameterKey(long index) const
{
    return kFloatParameters[index].key;
}

const char* TampuraGenerator::stringParameterKey(long index) const
{
    return kStringParameterKeys[index];
}

void TampuraGenerator::setParameter(long i, float v)
{
    if (i >= 15 && i <= 19)
        setNoteLength(i - 15, truncateToCount(v));
    else if (i == 35)
        setSpeed(truncateToInt32(v));
    else if (i == 36)
        setFuzzy(v);
    else
        DroneGenerator::setParameter(i, v);
}

float TampuraGenerator::getParameter(long i)
{
    if (i >= 15 && i <= 19)
        return static_cast<float>(getNoteLength(i - 15));
    if (i == 35)
        return static_cast<float>(getSpeed());
    if (i == 36)
        return getFuzzy();
    return DroneGenerator::getParameter(i);
}

void TampuraGenerator::getParameterDisplay(long i, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    if (i >= 15 && i <= 19)
        displayInteger(text, size, truncateToInt32(getParameter(i)));
    else if (i == 35)
        displayInteger(text, size, getSpeed());
    else if (i == 36)
        displayInteger(text, size, truncateToInt32(getFuzzy()));
    else
        DroneGenerator::getParameterDisplay(i, text, size);
}
