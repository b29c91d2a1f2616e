// The parameter half of the taal generator: its 55 float parameters as a table of
// rows, set, read and shown by their role, and its one string parameter, the
// selection of a taal and phrase.
#include <cstdio>
#include <cstring>

#include "host/console.h"
#include "taal/RKxG.h"
#include "taal/RKxTL.h"
#include "taal/TaalParameters.h"
#include "taal/TaalPhrase.h"
#include "toolkit/ParameterRules.h"

namespace
{

using D = ParameterDescriptor;
using T = TaalRole;

// clang-format off
// key, {kind, minimum, maximum, step, bigStep, long name, unit, short name, index (filled
// in by describe), default}, role
const TaalParameter kRows[] = {
    {"PR_RK_QUALITY", {D::Ranged, 0, 2, 1, 0, "Quality", "", "Quality", 0, 0.0f}, {T::Quality, 0}},
    {"PR_RK_G_SEMI", {D::Ranged, -24, 24, 1, 1, "Semitones", "semitones", "Semitones", 0, 0.0f}, {T::MainSemitones, 0}},
    {"PR_RK_G_CENTS", {D::Ranged, -50, 50, 1, 1, "Cents", "cents", "Cents", 0, 0.0f}, {T::MainCents, 0}},
    {"PR_RK_G_TENTHS", {D::Ranged, -50, 50, 1, 1, "Tenths", "tenths", "Tenths", 0, 0.0f}, {T::MainTenths, 0}},
    {"PR_RK_G_BPM", {D::Ranged, 20, 600, 1, 10, "BPM", "beat/min", "BPM", 0, 0.0f}, {T::Tempo, 0}},
    {"PR_RK_G_FADER", {D::Plain, 0, 0, 0, 0, "Level", "db", "Level", 0, 0.0f}, {T::GeneralLevel, 0}},
    {"PR_RK_INST1_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 1 On/Off", "", "Inst. 1 On/Off", 0, 0.0f}, {T::InstrumentOn, 0}},
    {"PR_RK_INST1_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 1 Fader", "db", "Inst. 1 Fader", 0, 0.0f}, {T::InstrumentFader, 0}},
    {"PR_RK_INST2_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 2 On/Off", "", "Inst. 2 On/Off", 0, 0.0f}, {T::InstrumentOn, 1}},
    {"PR_RK_INST2_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 2 Fader", "db", "Inst. 2 Fader", 0, 0.0f}, {T::InstrumentFader, 1}},
    {"PR_RK_INST3_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 3 On/Off", "", "Inst. 3 On/Off", 0, 0.0f}, {T::InstrumentOn, 2}},
    {"PR_RK_INST3_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 3 Fader", "db", "Inst. 3 Fader", 0, 0.0f}, {T::InstrumentFader, 2}},
    {"PR_RK_INST4_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 4 On/Off", "", "Inst. 4 On/Off", 0, 0.0f}, {T::InstrumentOn, 3}},
    {"PR_RK_INST4_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 4 Fader", "db", "Inst. 4 Fader", 0, 0.0f}, {T::InstrumentFader, 3}},
    {"PR_RK_INST5_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 5 On/Off", "", "Inst. 5 On/Off", 0, 0.0f}, {T::InstrumentOn, 4}},
    {"PR_RK_INST5_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 5 Fader", "db", "Inst. 5 Fader", 0, 0.0f}, {T::InstrumentFader, 4}},
    {"PR_RK_INST6_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 6 On/Off", "", "Inst. 6 On/Off", 0, 0.0f}, {T::InstrumentOn, 5}},
    {"PR_RK_INST6_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 6 Fader", "db", "Inst. 6 Fader", 0, 0.0f}, {T::InstrumentFader, 5}},
    {"PR_RK_INST7_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 7 On/Off", "", "Inst. 7 On/Off", 0, 0.0f}, {T::InstrumentOn, 6}},
    {"PR_RK_INST7_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 7 Fader", "db", "Inst. 7 Fader", 0, 0.0f}, {T::InstrumentFader, 6}},
    {"PR_RK_INST8_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 8 On/Off", "", "Inst. 8 On/Off", 0, 0.0f}, {T::InstrumentOn, 7}},
    {"PR_RK_INST8_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 8 Fader", "db", "Inst. 8 Fader", 0, 0.0f}, {T::InstrumentFader, 7}},
    {"PR_RK_INST9_ON", {D::Ranged, -50, 50, 1, 1, "Instrument 9 On/Off", "", "Inst. 9 On/Off", 0, 0.0f}, {T::InstrumentOn, 8}},
    {"PR_RK_INST9_FADER", {D::Ranged, -50, 50, 1, 1, "Instrument 9 Fader", "db", "Inst. 9 Fader", 0, 0.0f}, {T::InstrumentFader, 8}},
    {"PR_RK_1_SEMI", {D::Ranged, -24, 24, 1, 1, "String 1 Semitones", "semitones", "Semis1", 0, 0.0f}, {T::InstrumentSemitones, 0}},
    {"PR_RK_1_CENT", {D::Ranged, -50, 50, 1, 1, "String 1 Cents", "cents", "Cents1", 0, 0.0f}, {T::InstrumentCents, 0}},
    {"PR_RK_1_TENTH", {D::Ranged, -50, 50, 1, 1, "String 1 Tenths", "tenths", "Tenth1", 0, 0.0f}, {T::InstrumentTenths, 0}},
    {"PR_RK_2_SEMI", {D::Ranged, -24, 24, 1, 1, "String 2 Semitones", "semitones", "Semis2", 0, 0.0f}, {T::InstrumentSemitones, 1}},
    {"PR_RK_2_CENT", {D::Ranged, -50, 50, 1, 1, "String 2 Cents", "cents", "Cents2", 0, 0.0f}, {T::InstrumentCents, 1}},
    {"PR_RK_2_TENTH", {D::Ranged, -50, 50, 1, 1, "String 2 Tenths", "tenths", "Tenth2", 0, 0.0f}, {T::InstrumentTenths, 1}},
    {"PR_RK_3_SEMI", {D::Ranged, -24, 24, 1, 1, "String 3 Semitones", "semitones", "Semis3", 0, 0.0f}, {T::InstrumentSemitones, 2}},
    {"PR_RK_3_CENT", {D::Ranged, -50, 50, 1, 1, "String 3 Cents", "cents", "Cents3", 0, 0.0f}, {T::InstrumentCents, 2}},
    {"PR_RK_3_TENTH", {D::Ranged, -50, 50, 1, 1, "String 3 Tenths", "tenths", "Tenth3", 0, 0.0f}, {T::InstrumentTenths, 2}},
    {"PR_RK_4_SEMI", {D::Ranged, -24, 24, 1, 1, "String 4 Semitones", "semitones", "Semis4", 0, 0.0f}, {T::InstrumentSemitones, 3}},
    {"PR_RK_4_CENT", {D::Ranged, -50, 50, 1, 1, "String 4 Cents", "cents", "Cents4", 0, 0.0f}, {T::InstrumentCents, 3}},
    {"PR_RK_4_TENTH", {D::Ranged, -50, 50, 1, 1, "String 4 Tenths", "tenths", "Tenth4", 0, 0.0f}, {T::InstrumentTenths, 3}},
    {"PR_RK_5_SEMI", {D::Ranged, -24, 24, 1, 1, "String 5 Semitones", "semitones", "Semis5", 0, 0.0f}, {T::InstrumentSemitones, 4}},
    {"PR_RK_5_CENT", {D::Ranged, -50, 50, 1, 1, "String 5 Cents", "cents", "Cents5", 0, 0.0f}, {T::InstrumentCents, 4}},
    {"PR_RK_5_TENTH", {D::Ranged, -50, 50, 1, 1, "String 5 Tenths", "tenths", "Tenth5", 0, 0.0f}, {T::InstrumentTenths, 4}},
    {"PR_RK_6_SEMI", {D::Ranged, -24, 24, 1, 1, "String 6 Semitones", "semitones", "Semis6", 0, 0.0f}, {T::InstrumentSemitones, 5}},
    {"PR_RK_6_CENT", {D::Ranged, -50, 50, 1, 1, "String 6 Cents", "cents", "Cents6", 0, 0.0f}, {T::InstrumentCents, 5}},
    {"PR_RK_6_TENTH", {D::Ranged, -50, 50, 1, 1, "String 6 Tenths", "tenths", "Tenth6", 0, 0.0f}, {T::InstrumentTenths, 5}},
    {"PR_RK_7_SEMI", {D::Ranged, -24, 24, 1, 1, "String 7 Semitones", "semitones", "Semis7", 0, 0.0f}, {T::InstrumentSemitones, 6}},
    {"PR_RK_7_CENT", {D::Ranged, -50, 50, 1, 1, "String 7 Cents", "cents", "Cents7", 0, 0.0f}, {T::InstrumentCents, 6}},
    {"PR_RK_7_TENTH", {D::Ranged, -50, 50, 1, 1, "String 7 Tenths", "tenths", "Tenth7", 0, 0.0f}, {T::InstrumentTenths, 6}},
    {"PR_RK_8_SEMI", {D::Ranged, -24, 24, 1, 1, "String 8 Semitones", "semitones", "Semis8", 0, 0.0f}, {T::InstrumentSemitones, 7}},
    {"PR_RK_8_CENT", {D::Ranged, -50, 50, 1, 1, "String 8 Cents", "cents", "Cents8", 0, 0.0f}, {T::InstrumentCents, 7}},
    {"PR_RK_8_TENTH", {D::Ranged, -50, 50, 1, 1, "String 8 Tenths", "tenths", "Tenth8", 0, 0.0f}, {T::InstrumentTenths, 7}},
    {"PR_RK_9_SEMI", {D::Ranged, -24, 24, 1, 1, "String 9 Semitones", "semitones", "Semis9", 0, 0.0f}, {T::InstrumentSemitones, 8}},
    {"PR_RK_9_CENT", {D::Ranged, -50, 50, 1, 1, "String 9 Cents", "cents", "Cents9", 0, 0.0f}, {T::InstrumentCents, 8}},
    {"PR_RK_9_TENTH", {D::Ranged, -50, 50, 1, 1, "String 9 Tenths", "tenths", "Tenth9", 0, 0.0f}, {T::InstrumentTenths, 8}},
    {"PR_RK_GT_SEMI", {D::Ranged, -24, 24, 1, 1, "Global Semitones", "semitones", "Global Semis", 0, 0.0f}, {T::GlobalSemitones, 0}},
    {"PR_RK_GT_CENTS", {D::Ranged, -50, 50, 1, 1, "Global Cents", "cents", "Global Cents", 0, 0.0f}, {T::GlobalCents, 0}},
    {"PR_RK_GT_TENTHS", {D::Ranged, -50, 50, 1, 1, "Global Tenths", "tenths", "Global Tenths", 0, 0.0f}, {T::GlobalTenths, 0}},
    {"PR_RK_LAYA_FOLLOW", {D::Ranged, -50, 50, 1, 1, "Laya follow tempo", "", "Follow tempo", 0, 0.0f}, {T::LayaFollow, 0}},
};
// clang-format on

const char* const kSelectionKey = "SPR_RK_TAAL";

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

RKxG::TuningPart tuningPart(TaalRole::Part part)
{
    switch (part)
    {
    case TaalRole::MainCents:
    case TaalRole::InstrumentCents:
    case TaalRole::GlobalCents:
        return RKxG::TuningPart::Cents;
    case TaalRole::MainTenths:
    case TaalRole::InstrumentTenths:
    case TaalRole::GlobalTenths:
        return RKxG::TuningPart::Tenths;
    default:
        return RKxG::TuningPart::Semitones;
    }
}

// A component as a float parameter shows it: cents by the value-to-integer rule.
float component(const TuningGroup& group, RKxG::TuningPart part)
{
    switch (part)
    {
    case RKxG::TuningPart::Semitones:
        return static_cast<float>(group.semitones);
    case RKxG::TuningPart::Cents:
        return static_cast<float>(parameterToInt(group.cents));
    case RKxG::TuningPart::Tenths:
        return static_cast<float>(group.tenths);
    }
    return 0.0f;
}

} // namespace

const TaalParameters kTaalParameters(kRows);

static_assert(sizeof kRows / sizeof kRows[0] == RKxG::kParameters, "one row per parameter");

long RKxG::getParameterCount()
{
    return kTaalParameters.count();
}

const char* RKxG::getParameterUID(long index)
{
    if (kTaalParameters.has(index))
        return kTaalParameters[index].key;
    error("No parameter with index=%ld", index);
    return "UNKNOWN";
}

long RKxG::getParameterIndex(const char* key)
{
    const long index = kTaalParameters.find(key);
    if (index < 0)
        error("No parameter with UID=%s", orEmpty(key));
    return index;
}

void RKxG::setParameter(long index, float value)
{
    if (kTaalParameters.has(index))
        setPart(kTaalParameters[index].role, value);
}

float RKxG::getParameter(long index)
{
    return kTaalParameters.has(index) ? part(kTaalParameters[index].role) : 0.0f;
}

void RKxG::getParameterDisplay(long index, char* text, std::size_t size)
{
    if (text == nullptr || size == 0)
        return;
    if (kTaalParameters.has(index))
        displayPart(kTaalParameters[index].role, text, size);
    else
        displayNothing(text, size);
}

void RKxG::setPart(const TaalRole& role, float v)
{
    const long k = role.instrument;
    switch (role.part)
    {
    case TaalRole::Quality:
        setQuality(parameterToInt(v));
        break;
    case TaalRole::MainSemitones:
    case TaalRole::MainCents:
    case TaalRole::MainTenths:
        setMainTuning(tuningPart(role.part), parameterToInt(v));
        break;
    case TaalRole::Tempo:
        setTempo(v);
        break;
    case TaalRole::GeneralLevel:
        setGeneralLevel(v);
        break;
    case TaalRole::InstrumentOn:
        setInstrumentOn(k, v > 0.5f);
        break;
    case TaalRole::InstrumentFader:
        setInstrumentFader(k, v);
        break;
    case TaalRole::InstrumentSemitones:
    case TaalRole::InstrumentCents:
    case TaalRole::InstrumentTenths:
        setInstrumentTuning(k, tuningPart(role.part), parameterToInt(v));
        break;
    case TaalRole::GlobalSemitones:
    case TaalRole::GlobalCents:
    case TaalRole::GlobalTenths:
        setGlobalTuning(tuningPart(role.part), parameterToInt(v));
        break;
    case TaalRole::LayaFollow:
        layaFollow = v > 0.5f ? 1 : 0;
        break;
    }
}

float RKxG::part(const TaalRole& role)
{
    const int k = role.instrument;
    std::lock_guard<std::mutex> held(tuningLock_);
    switch (role.part)
    {
    case TaalRole::Quality:
        return static_cast<float>(quality_.load());
    case TaalRole::MainSemitones:
    case TaalRole::MainCents:
    case TaalRole::MainTenths:
        return component(mainTuning, tuningPart(role.part));
    case TaalRole::Tempo:
        return player.tempo;
    case TaalRole::GeneralLevel:
        return generalLevel;
    case TaalRole::InstrumentOn:
        return instrumentSwitches[k] != 0 ? 1.0f : 0.0f;
    case TaalRole::InstrumentFader:
        return instrumentFaders[k];
    case TaalRole::InstrumentSemitones:
    case TaalRole::InstrumentCents:
    case TaalRole::InstrumentTenths:
        return component(instrumentTuning[k], tuningPart(role.part));
    case TaalRole::GlobalSemitones:
    case TaalRole::GlobalCents:
    case TaalRole::GlobalTenths:
        return component(globalTuning, tuningPart(role.part));
    case TaalRole::LayaFollow:
        return layaFollow != 0 ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void RKxG::displayPart(const TaalRole& role, char* text, std::size_t size)
{
    switch (role.part)
    {
    case TaalRole::Tempo:
        snprintf(text, size, "%f", static_cast<double>(player.tempo.load()));
        break;
    case TaalRole::GeneralLevel:
    case TaalRole::InstrumentFader:
        // Shown linear, whatever the unit says.
        displayLinear(text, size, part(role));
        break;
    case TaalRole::InstrumentOn:
        displaySwitch(text, size, part(role) != 0.0f);
        break;
    case TaalRole::LayaFollow:
        snprintf(text, size, "%s", layaFollow != 0 ? "Laya follow tempo" : "No laya follow tempo");
        break;
    default:
        // The quality and the tunings: the integers they hold.
        displayInteger(text, size, truncateToInt32(part(role)));
        break;
    }
}

long RKxG::getStringParameterCount()
{
    return 1;
}

const char* RKxG::getStringParameterUID(long index)
{
    if (index == 0)
        return kSelectionKey;
    error("No parameter string with index=%ld", index);
    return "UNKNOWN";
}

long RKxG::getStringParameterIndex(const char* key)
{
    if (key != nullptr && std::strcmp(key, kSelectionKey) == 0)
        return 0;
    error("No parameter with UID=%s", orEmpty(key));
    return -1;
}

void RKxG::setStringParameter(long index, const char* value)
{
    RKxTL* taal;
    TaalPhrase* phrase;
    if (index != 0 || !findSelection(value, &taal, &phrase))
        return;
    player.prepareSwitch(taal, phrase);
}

const char* RKxG::getStringParameter(long index)
{
    if (index != 0)
        return "";
    const TaalPhrase* phrase = player.phrase;
    const RKxTL* taal = player.taal;
    if (phrase == nullptr || taal == nullptr)
        return nullptr;
    formatSelection(taal, phrase, stringParameterText_, sizeof stringParameterText_);
    return stringParameterText_;
}
