#include "shruti/ShrutiGenerator.h"

namespace
{

using D = ParameterDescriptor;
using R = DroneRole;

// clang-format off
// key, {kind, minimum, maximum, step, bigStep, long name, unit, short name, index (its
// row's), default}, {what it sets, of which string}
const DroneParameter kRows[ShrutiGenerator::kParameters] = {
    {"PR_SG_QUALITY", {D::Ranged, 0, 2, 1, 0, "Quality", "", "Qlty", 0, 2.0f}, {R::Quality, 0}},
    {"PR_SG_G_FADER", {D::Plain, 0, 0, 0, 0, "General Level", "db", "General Level", 0, 0.0f}, {R::GeneralLevel, 0}},
    {"PR_SG_G_SEMI", {D::Ranged, -24, 24, 1, 1, "Global Semitones", "semitones", "Semis", 0, 0.0f}, {R::MainSemitones, 0}},
    {"PR_SG_G_CENTS", {D::Ranged, -50, 50, 1, 1, "Global Cents", "cents", "Cents", 0, 0.0f}, {R::MainCents, 0}},
    {"PR_SG_G_TENTHS", {D::Ranged, -50, 50, 1, 1, "Global Tenths", "tenths", "Tenths", 0, 0.0f}, {R::MainTenths, 0}},
    {"PR_SG_S_1_ON", {D::Switch, 0, 0, 0, 0, "String 1 switch", "", "Swtch1", 0, 0.0f}, {R::StringOn, 0}},
    {"PR_SG_S_2_ON", {D::Switch, 0, 0, 0, 0, "String 2 switch", "", "Swtch2", 0, 0.0f}, {R::StringOn, 1}},
    {"PR_SG_S_3_ON", {D::Switch, 0, 0, 0, 0, "String 3 switch", "", "Swtch3", 0, 0.0f}, {R::StringOn, 2}},
    {"PR_SG_S_4_ON", {D::Switch, 0, 0, 0, 0, "String 4 switch", "", "Swtch4", 0, 0.0f}, {R::StringOn, 3}},
    {"PR_SG_S_5_ON", {D::Switch, 0, 0, 0, 0, "String 5 switch", "", "Swtch5", 0, 0.0f}, {R::StringOn, 4}},
    {"PR_SG_S_1_FADER", {D::Plain, 0, 0, 0, 0, "String 1 Level", "db", "Fader1", 0, 0.5f}, {R::StringLevel, 0}},
    {"PR_SG_S_2_FADER", {D::Plain, 0, 0, 0, 0, "String 2 Level", "db", "Fader2", 0, 0.5f}, {R::StringLevel, 1}},
    {"PR_SG_S_3_FADER", {D::Plain, 0, 0, 0, 0, "String 3 Level", "db", "Fader3", 0, 0.5f}, {R::StringLevel, 2}},
    {"PR_SG_S_4_FADER", {D::Plain, 0, 0, 0, 0, "String 4 Level", "db", "Fader4", 0, 0.5f}, {R::StringLevel, 3}},
    {"PR_SG_S_5_FADER", {D::Plain, 0, 0, 0, 0, "String 5 Level", "db", "Fader5", 0, 0.5f}, {R::StringLevel, 4}},
    {"PR_SG_S_1_SEMI", {D::Ranged, -24, 24, 1, 1, "String 1 Semitones", "semitones", "Semis1", 0, 0.0f}, {R::StringSemitones, 0}},
    {"PR_SG_S_1_CENT", {D::Ranged, -50, 50, 1, 1, "String 1 Cents", "cents", "Cents1", 0, 0.0f}, {R::StringCents, 0}},
    {"PR_SG_S_1_TENTH", {D::Ranged, -50, 50, 1, 1, "String 1 Tenths", "tenths", "Tenth1", 0, 0.0f}, {R::StringTenths, 0}},
    {"PR_SG_S_2_SEMI", {D::Ranged, -24, 24, 1, 1, "String 2 Semitones", "semitones", "Semis2", 0, 0.0f}, {R::StringSemitones, 1}},
    {"PR_SG_S_2_CENT", {D::Ranged, -50, 50, 1, 1, "String 2 Cents", "cents", "Cents2", 0, 0.0f}, {R::StringCents, 1}},
    {"PR_SG_S_2_TENTH", {D::Ranged, -50, 50, 1, 1, "String 2 Tenths", "tenths", "Tenth2", 0, 0.0f}, {R::StringTenths, 1}},
    {"PR_SG_S_3_SEMI", {D::Ranged, -24, 24, 1, 1, "String 3 Semitones", "semitones", "Semis3", 0, 0.0f}, {R::StringSemitones, 2}},
    {"PR_SG_S_3_CENT", {D::Ranged, -50, 50, 1, 1, "String 3 Cents", "cents", "Cents3", 0, 0.0f}, {R::StringCents, 2}},
    {"PR_SG_S_3_TENTH", {D::Ranged, -50, 50, 1, 1, "String 3 Tenths", "tenths", "Tenth3", 0, 0.0f}, {R::StringTenths, 2}},
    {"PR_SG_S_4_SEMI", {D::Ranged, -24, 24, 1, 1, "String 4 Semitones", "semitones", "Semis4", 0, 0.0f}, {R::StringSemitones, 3}},
    {"PR_SG_S_4_CENT", {D::Ranged, -50, 50, 1, 1, "String 4 Cents", "cents", "Cents4", 0, 0.0f}, {R::StringCents, 3}},
    {"PR_SG_S_4_TENTH", {D::Ranged, -50, 50, 1, 1, "String 4 Tenths", "tenths", "Tenth4", 0, 0.0f}, {R::StringTenths, 3}},
    {"PR_SG_S_5_SEMI", {D::Ranged, -24, 24, 1, 1, "String 5 Semitones", "semitones", "Semis5", 0, 0.0f}, {R::StringSemitones, 4}},
    {"PR_SG_S_5_CENT", {D::Ranged, -50, 50, 1, 1, "String 5 Cents", "cents", "Cents5", 0, 0.0f}, {R::StringCents, 4}},
    {"PR_SG_S_5_TENTH", {D::Ranged, -50, 50, 1, 1, "String 5 Tenths", "tenths", "Tenth5", 0, 0.0f}, {R::StringTenths, 4}},
    {"PR_SG_GT_SEMI", {D::Ranged, -24, 24, 1, 1, "Global Semitones", "semitones", "Global Semis", 0, 0.0f}, {R::GlobalSemitones, 0}},
    {"PR_SG_GT_CENTS", {D::Ranged, -50, 50, 1, 1, "Global Cents", "cents", "Global Cents", 0, 0.0f}, {R::GlobalCents, 0}},
    {"PR_SG_GT_TENTHS", {D::Ranged, -50, 50, 1, 1, "Global Tenths", "tenths", "Global Tenths", 0, 0.0f}, {R::GlobalTenths, 0}},
};
// clang-format on

const char* const kStringKeys[DroneGenerator::kStringParameters] = {
    "SG_STRING_FILE_1", "SG_STRING_FILE_2", "SG_STRING_FILE_3", "SG_STRING_FILE_4",
    "SG_STRING_FILE_5"};

} // namespace

const DroneGenerator::Traits ShrutiGenerator::kTraits = {
    "ShrutiGenerator", "Apr 18 2009 21:33:59", -1.0f, DroneParameters(kRows), kStringKeys};

ShrutiGenerator::ShrutiGenerator(long, bool faderEnabled, long version)
    : DroneGenerator(kTraits, faderEnabled, version), descriptors{}, sampleRate(0.0f)
{
    for (int k = 0; k < kStrings; ++k)
        attachString(k, strings[k]);
    kTraits.parameters.describe(descriptors);
}

SoundFileLoad::Prepare ShrutiGenerator::samplesPreparation() const
{
    return ShrutiString::prepareLoop;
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
