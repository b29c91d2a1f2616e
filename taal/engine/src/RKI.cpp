#include "taal/RKI.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/vector_ops.h"
#include "taal/BeatListener.h"
#include "taal/ChunkPlan.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxLyD.h"
#include "taal/RKxTL.h"
#include "taal/TaalCatalogue.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/AudioResource.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"

namespace
{

void (*bookLoader)(RKxBN& book) = loadTaalCatalogue;

const float kRendered = 1.0f;
const float kNothing = 3.0f;

// Tempos beyond any int lie above every laya alike.
int truncatedTempo(float bpm)
{
    if (!(bpm < 2147483648.0f))
        return INT_MAX;
    return static_cast<int>(bpm);
}

bool layaHolds(const TaalPhrase* phrase, int tempo)
{
    return phrase->laya != nullptr && phrase->laya->minTempo <= tempo &&
           tempo <= phrase->laya->maxTempo;
}

// The phrases with a laya stand in rising minimum tempo; one without a laya keeps the
// place it was read in.
TaalPhrase* phraseForTempo(const RKxTL& taal, int tempo)
{
    TaalPhrase* first = nullptr;
    TaalPhrase* last = nullptr;
    TaalPhrase* match = nullptr;
    forEachItem<TaalPhrase>(&taal.phrases,
                            [&](TaalPhrase* phrase)
                            {
                                if (first == nullptr)
                                    first = phrase;
                                last = phrase;
                                if (match == nullptr && layaHolds(phrase, tempo))
                                    match = phrase;
                            });
    if (match != nullptr || first == nullptr)
        return match;
    if (last->laya != nullptr && tempo > last->laya->maxTempo)
        return last;
    if (first->laya != nullptr && tempo < first->laya->minTempo)
        return first;
    return taal.getPhrase(taal.defaultPhrase);
}

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The tap sounds of a selection, read on the loader; the player's once it completes
// the switch.
class PhraseLoad : public Load
{
public:
    PhraseLoad(RKxP& player, uint64_t ticket, std::vector<Tap*> taps, const PatchFolders& folders)
        : player_(player), ticket_(ticket), taps_(std::move(taps)), folders_(folders)
    {
        for (const Tap* tap : taps_)
            names_.emplace_back(tap->soundFile);
    }
    ~PhraseLoad() override
    {
        for (BufferAudio* s : sounds_)
            delete s;
    }

    void run() override
    {
        for (const std::string& name : names_)
            sounds_.push_back(readSound(name.c_str(), folders_));
    }
    void finish() override { player_.completeSwitch(ticket_, taps_, sounds_); }

private:
    RKxP& player_; // read only at finish, when the engine lives
    const uint64_t ticket_;
    const std::vector<Tap*> taps_; // the book's, which lives as long as the module
    std::vector<std::string> names_;
    const PatchFolders folders_;
    std::vector<BufferAudio*> sounds_;
};

} // namespace

// ---- construction and the book ----

RKI::RKI()
    : generator(new RKxG(0, false, 1001, getTaalBook())), listener(nullptr), selectedTaalName{},
      folders_(patch_folders())
{
    generator->setQuality(1);
    generator->setGeneralLevel(1.0f);
    generator->setTempo(80.0f);
    generator->prepareBuffers();
    generator->setBypass(true);
}

RKI::~RKI()
{
    delete generator;
}

RKxBN* RKI::getTaalBook()
{
    static RKxBN* const book = []
    {
        auto* b = new RKxBN("TAALS");
        bookLoader(*b);
        return b;
    }();
    return book;
}

void RKI::setTaalBookLoader(void (*loader)(RKxBN& book))
{
    bookLoader = loader;
}

void RKI::setListener(BeatListener* l)
{
    listener = l;
    generator->player.listener = l;
}

// ---- signals ----

void RKI::setVectorSize(int n)
{
    AGI::setVectorSize(n);
    generator->player.ensureBuffers(n);
    generator->vectorSize = n;
}

void RKI::setSampleRate(float sampleRate)
{
    generator->player.setSampleRate(sampleRate);
}

void RKI::prepare()
{
    generator->prepareBuffers();
}

bool RKI::isActive()
{
    if (generator->bypass)
        return false;
    return generator->player.voicesInUse > 0 || generator->hasPendingSelection();
}

void RKI::process(float** signals)
{
    RKxP& player = generator->player;
    generator->applyVoiceSettings();
    // A selection made ready is switched to at once, also while bypassed.
    if (generator->switchToPendingSelection() && generator->takeRestartRequest())
        player.restart();
    if (generator->bypass || player.voicesInUse <= 0)
    {
        silence(signals);
        return;
    }
    if (generator->takeRestartRequest())
        player.restart();
    if (player.voiceCount <= 0)
    {
        silence(signals);
        return;
    }
    player.followTempo();

    float* out = signals[0];
    const RKxG::MixSettings mix = generator->mixSettings();
    const ChunkPlan plan(vectorSize, player.samplesPerSlot);
    bool rendered = false;
    int offset = 0;
    player.mixReach = 0.0f;
    for (int i = 0; i < plan.count(); ++i)
    {
        const int length = plan.length(i);
        // A chunk that renders nothing leaves its samples alone: they are cleared.
        if (player.renderChunk(out + offset, length, mix.level, mix.faders, mix.switches))
            rendered = true;
        else
            platform::vclear(out + offset, length);
        offset += length;
    }
    // Levels bounded to 1000 still multiply along a chain of objects: a mix that could
    // pass the largest float is bounded (a NaN or an infinite reach cannot be told).
    if (rendered && !(player.mixReach <= StringPlayer::kFiniteReach))
        platform::vbound(out, vectorSize);
    signals[1][0] = rendered ? kRendered : kNothing;
}

void RKI::silence(float** signals) const
{
    platform::vclear(signals[0], vectorSize);
    signals[1][0] = kNothing;
}

// ---- selection ----

void RKI::selectTaal(const char* uniqueName)
{
    std::lock_guard<std::mutex> lock(requestLock_);
    generator->withdrawSelection();
    RKxTL* taal = generator->book->findTaal(uniqueName);
    if (taal == nullptr)
    {
        error("Unknown taal %s", orEmpty(uniqueName));
        return;
    }
    TaalPhrase* phrase = phraseForTempo(*taal, truncatedTempo(generator->player.tempo));
    if (phrase == nullptr)
        return;
    // Unique names have at most 255 characters, so the name always fits.
    std::strncpy(selectedTaalName, taal->name, sizeof selectedTaalName - 1);
    request(taal, phrase);
}

void RKI::selectPhrase(long index)
{
    std::lock_guard<std::mutex> lock(requestLock_);
    generator->withdrawSelection();
    if (selectedTaalName[0] == '\0')
    {
        error("No taal selected");
        return;
    }
    RKxTL* taal = generator->book->findTaal(selectedTaalName);
    if (taal == nullptr)
    {
        error("Unknown taal %s", selectedTaalName);
        return;
    }
    const bool inRange = index >= 0 && index < taal->getPhraseCount();
    if (!inRange)
        error("Wrong index %ld for taal %s", index, selectedTaalName);
    TaalPhrase* phrase = inRange ? taal->getPhrase(static_cast<int>(index)) : nullptr;
    if (phrase == nullptr)
    {
        error("Selecting unknown phrase of index %ld", index);
        return;
    }
    request(taal, phrase);
}

void RKI::setProgram(const char* name)
{
    RKxTL* taal = nullptr;
    TaalPhrase* phrase = nullptr;
    if (!generator->recallProgram(name, &taal, &phrase))
        return;
    std::lock_guard<std::mutex> lock(requestLock_);
    std::strncpy(selectedTaalName, taal->name, sizeof selectedTaalName - 1);
    request(taal, phrase);
}

void RKI::request(RKxTL* taal, TaalPhrase* phrase)
{
    // Its sounds read on the loader and made ready back here: the audio thread only
    // takes it up.
    std::vector<Tap*> unread;
    RKxP& player = generator->player;
    const uint64_t ticket = player.requestSwitch(taal, phrase, unread);
    if (ticket != 0)
        loads.request(0, std::make_unique<PhraseLoad>(player, ticket, std::move(unread), folders_));
    if (listener != nullptr)
        listener->taalChanged(taal, phrase);
}

void RKI::releaseSwitchedFrom()
{
    generator->player.releaseLetGo();
}

RKI::TaalInfo RKI::getTaalInfo(RKxTL* taal, TaalPhrase* phrase) const
{
    const RKxLyD* laya = phrase->laya;
    return TaalInfo{orEmpty(taal->name),
                    orEmpty(taal->description),
                    orEmpty(taal->divisionsText),
                    laya != nullptr ? orEmpty(laya->name) : "",
                    orEmpty(phrase->getDisplayText()),
                    taal->beats,
                    laya != nullptr ? laya->minTempo : 0,
                    laya != nullptr ? laya->maxTempo : 0};
}

// ---- settings ----

void RKI::setLevel(float level)
{
    generator->setGeneralLevel(level);
}

void RKI::setTempo(float bpm)
{
    generator->setTempo(bpm);
}

void RKI::setQuality(long quality)
{
    generator->setQuality(quality);
}

void RKI::restart()
{
    generator->requestRestart();
}

void RKI::setBypass(bool bypass)
{
    generator->setBypass(bypass);
}

void RKI::setState(bool) {}

void RKI::setInstrumentOn(long k, bool on)
{
    generator->setInstrumentOn(k, on);
}

void RKI::setInstrumentFader(long k, float level)
{
    generator->setInstrumentFader(k, level);
}

void RKI::setGlobalSemitones(long value)
{
    generator->setMainTuning(RKxG::TuningPart::Semitones, value);
}

void RKI::setGlobalCents(long value)
{
    generator->setMainTuning(RKxG::TuningPart::Cents, value);
}

void RKI::setGlobalTenths(long value)
{
    generator->setMainTuning(RKxG::TuningPart::Tenths, value);
}

void RKI::setTranspositionSemitones(long value)
{
    generator->setGlobalTuning(RKxG::TuningPart::Semitones, value);
}

void RKI::setTranspositionCents(long value)
{
    generator->setGlobalTuning(RKxG::TuningPart::Cents, value);
}

void RKI::setTranspositionTenths(long value)
{
    generator->setGlobalTuning(RKxG::TuningPart::Tenths, value);
}

void RKI::setInstrumentSemitones(long k, long value)
{
    generator->setInstrumentTuning(k, RKxG::TuningPart::Semitones, value);
}

void RKI::setInstrumentCents(long k, long value)
{
    generator->setInstrumentTuning(k, RKxG::TuningPart::Cents, value);
}

void RKI::setInstrumentTenths(long k, long value)
{
    generator->setInstrumentTuning(k, RKxG::TuningPart::Tenths, value);
}
