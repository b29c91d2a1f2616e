#include "taal/RKxG.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/console.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalParameters.h"
#include "taal/TaalPhrase.h"
#include "taal/TaalPrograms.h"
#include "toolkit/ParameterRules.h"
#include "toolkit/QualityRules.h"
#include "toolkit/TuningRules.h"

namespace
{

bool validInstrument(long k)
{
    return k >= 0 && k < RKxG::kInstruments;
}

void setComponent(TuningGroup& group, RKxG::TuningPart part, long value)
{
    switch (part)
    {
    case RKxG::TuningPart::Semitones:
        group.setSemitones(static_cast<int16_t>(value));
        break;
    case RKxG::TuningPart::Cents:
        group.setCents(static_cast<float>(value));
        break;
    case RKxG::TuningPart::Tenths:
        group.setTenths(static_cast<int16_t>(value));
        break;
    }
}

// Sets a component of part (the main or the global group), then the total's.
void setWholeComponent(TuningGroup& part, RKxG::TuningPart which, long value,
                       const TuningGroup& main, const TuningGroup& global, TuningGroup& total)
{
    switch (which)
    {
    case RKxG::TuningPart::Semitones:
        setPartSemitones(part, value, main, global, total);
        break;
    case RKxG::TuningPart::Cents:
        setPartCents(part, value, main, global, total);
        break;
    case RKxG::TuningPart::Tenths:
        setPartTenths(part, value, main, global, total);
        break;
    }
}

} // namespace

RKxG::RKxG(long, bool, long version, RKxBN* book_)
    : VstProgramManager(this), book(book_), player(), generalLevel(1.0f), restartRequested(false),
      layaFollow(1), descriptors{}, bypass(0), vectorSize(1024), versionText{},
      retunePending_(false), quality_(0), stringParameterText_{}
{
    formatVersionText(versionText, sizeof versionText, version);
    // Left unset, a patch that sends no switch or fader would play nothing defined.
    for (int k = 0; k < kInstruments; ++k)
    {
        instrumentFaders[k] = 1.0f;
        instrumentSwitches[k] = 1;
        voiceRatio_[k] = 1.0f;
    }
    kTaalParameters.describe(descriptors);
    makeFactoryPrograms(book, *this);
}

RKxG::~RKxG() = default;

void RKxG::prepareBuffers() {}

// ---- selections ----

void RKxG::formatSelection(const RKxTL* taal, const TaalPhrase* phrase, char* text,
                           std::size_t size)
{
    if (text == nullptr || size == 0)
        return;
    snprintf(text, size, "%s@%d", taal->name != nullptr ? taal->name : "", phrase->index);
}

bool RKxG::findSelection(const char* text, RKxTL** taal, TaalPhrase** phrase) const
{
    if (text == nullptr || book == nullptr)
        return false;
    char name[kSelectionTextSize];
    std::strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    // Names may hold an '@'; the index never does.
    char* at = std::strrchr(name, '@');
    if (at == nullptr)
        return false;
    *at = '\0';
    const long index = std::strtol(at + 1, nullptr, 10);
    RKxTL* found = book->findTaal(name);
    if (found == nullptr || index < 0 || index >= found->getPhraseCount())
        return false;
    TaalPhrase* p = found->getPhrase(static_cast<int>(index));
    if (p == nullptr)
        return false;
    *taal = found;
    *phrase = p;
    return true;
}

bool RKxG::recallProgram(const char* name, RKxTL** taal, TaalPhrase** phrase)
{
    if (name == nullptr)
        name = "";
    VstProgram* program = current != nullptr && std::strncmp(current->name, name, 200) == 0
                              ? current
                              : findProgram(programs, name);
    if (program == nullptr)
    {
        error("Program not found %s", name);
        return false;
    }
    if (handler == nullptr)
    {
        error("ERROR ParameterHandler");
        return false;
    }
    ProgramSelection selection;
    applyProgramData(handler, program->data, program->dataSize, &selection);
    if (!selection.hasTaal)
        return false;
    if (!selection.hasPhrase)
        return findSelection(selection.taal, taal, phrase);
    // A factory program: the taal by its unique name, the phrase by its own.
    RKxTL* found = book != nullptr ? book->findTaal(selection.taal) : nullptr;
    if (found == nullptr)
        return false;
    TaalPhrase* p = findByName<TaalPhrase>(&found->phrases, selection.phrase);
    if (p == nullptr)
        return false;
    *taal = found;
    *phrase = p;
    return true;
}

bool RKxG::pendingSelection(RKxTL** taal, TaalPhrase** phrase) const
{
    return player.waitingPhrase(taal, phrase);
}

void RKxG::withdrawSelection()
{
    player.withdraw();
}

// ---- settings ----

void RKxG::setQuality(long q)
{
    quality_ = foldQuality(q);
}

void RKxG::setTempo(float bpm)
{
    player.tempo = bpm >= 1.0f ? bpm : 1.0f;
}

void RKxG::setGeneralLevel(float level)
{
    generalLevel = level;
}

void RKxG::setInstrumentOn(long k, bool on)
{
    if (validInstrument(k))
        instrumentSwitches[k] = on ? 1 : 0;
}

void RKxG::setInstrumentFader(long k, float level)
{
    if (validInstrument(k))
        instrumentFaders[k] = level;
}

void RKxG::setMainTuning(TuningPart part, long value)
{
    std::lock_guard<std::mutex> held(tuningLock_);
    setWholeComponent(mainTuning, part, value, mainTuning, globalTuning, totalTuning);
    publishRatios();
}

void RKxG::setGlobalTuning(TuningPart part, long value)
{
    std::lock_guard<std::mutex> held(tuningLock_);
    setWholeComponent(globalTuning, part, value, mainTuning, globalTuning, totalTuning);
    publishRatios();
}

void RKxG::setInstrumentTuning(long k, TuningPart part, long value)
{
    if (!validInstrument(k))
        return;
    std::lock_guard<std::mutex> held(tuningLock_);
    setComponent(instrumentTuning[k], part, value);
    publishRatios();
}

void RKxG::publishRatios()
{
    // Every voice is retuned, also when nothing changed.
    const float total = totalTuning.ratio();
    for (int k = 0; k < kInstruments; ++k)
        voiceRatio_[k] = total * instrumentTuning[k].ratio();
    retunePending_.store(true, std::memory_order_release);
}

void RKxG::setBypass(bool on)
{
    bypass = on ? 1 : 0;
}

void RKxG::requestRestart()
{
    restartRequested.store(true, std::memory_order_release);
}

// ---- audio thread ----

void RKxG::applyVoiceSettings()
{
    const int32_t q = quality_;
    if (q != player.quality)
        player.setQuality(q);
    if (retunePending_.exchange(false, std::memory_order_acq_rel))
        retuneVoices();
}

void RKxG::retuneVoices()
{
    for (int k = 0; k < player.voiceCount; ++k)
        player.tuneVoice(k, voiceRatio_[k]);
}

bool RKxG::hasPendingSelection() const
{
    return player.hasWaitingPhrase();
}

bool RKxG::switchToPendingSelection()
{
    if (!player.takeUp())
        return false;
    retuneVoices();
    return true;
}

bool RKxG::takeRestartRequest()
{
    return restartRequested.exchange(false, std::memory_order_acq_rel);
}

RKxG::MixSettings RKxG::mixSettings() const
{
    MixSettings mix;
    mix.level = generalLevel;
    for (int k = 0; k < kInstruments; ++k)
    {
        mix.faders[k] = instrumentFaders[k];
        mix.switches[k] = instrumentSwitches[k];
    }
    return mix;
}
