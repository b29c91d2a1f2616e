#include "taal/RKxP.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/vector_ops.h"
#include "taal/BeatListener.h"
#include "taal/RKxBoL.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/StringPlayer.h"

namespace
{

// The longest vector a voice renders in one call: its counts are 16 bits.
const int kLongestRender = 32767;

// Tempos above this report only the first beat of a cycle, and clear at the third;
// up to kLabelledTempo every beat is reported with its label, between the two without.
const float kUnlabelledTempo = 500.0f;
const float kLabelledTempo = 300.0f;

// Calls visit(tap) for every tap of every bol of the phrase's slots, once per use.
template <class Visit> void forEachTapUse(const TaalPhrase* phrase, Visit visit)
{
    for (int s = 0; s < phrase->slotCount; ++s)
    {
        const RKxBoL* bol = phrase->bols[s];
        if (bol == nullptr)
            continue;
        for (int k = 0; k < bol->tapCount; ++k)
            if (bol->taps[k] != nullptr)
                visit(bol->taps[k]);
    }
}

void countUp(const TaalPhrase* phrase)
{
    forEachTapUse(phrase, [](Tap* tap) { ++tap->useCount; });
}

// Counts the phrase's taps down, then unloads those that no phrase plays any more.
void release(const TaalPhrase* phrase)
{
    forEachTapUse(phrase, [](Tap* tap) { --tap->useCount; });
    forEachTapUse(phrase,
                  [](Tap* tap)
                  {
                      if (tap->useCount <= 0 && tap->loaded != 0)
                          tap->unload();
                  });
}

// The taps' counts and sounds, and the phrases' beat labels, are shared by every player
// of the process; message threads change them under this lock, which the audio thread
// never takes. A player reads only the taps of the phrases it holds counted.
std::mutex& tapsLock()
{
    // Never destroyed: players may outlive the other statics.
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

int largestTapCount(const TaalPhrase* phrase)
{
    int largest = 0;
    for (int s = 0; s < phrase->slotCount; ++s)
        if (phrase->bols[s] != nullptr)
            largest = std::max(largest, phrase->bols[s]->tapCount);
    return largest;
}

// A voice's sound, region and start: it plays sound from its first frame.
void restartVoice(StringPlayer& voice, BufferAudio* sound)
{
    voice.buffer = sound;
    voice.setRegionEnd(sound->loaded ? sound->frames : 0);
    voice.setRegionStart(0);
    voice.retriggerAllowed = false;
    voice.position = static_cast<double>(voice.regionStart);
    voice.state = 1;
}

// n samples of voice into out, with the step that follows every render; false when the
// voice wrote nothing.
bool renderVoice(StringPlayer& voice, float* out, int n)
{
    int done = 0;
    do
    {
        const short piece = static_cast<short>(std::min(n - done, kLongestRender));
        const short result = voice.render(false, out + done, nullptr, piece);
        if (result == 0)
        {
            if (done == 0)
                return false;
            // The voice ended with the piece before.
            platform::vclear(out + done, n - done);
            return true;
        }
        voice.applyRetriggerAndGain(result, out + done, nullptr, piece);
        done += piece;
    } while (done < n);
    return true;
}

// renderVoice's steps without the samples, for a voice that would add only zeros;
// false when it would have written nothing.
bool skipVoice(StringPlayer& voice, int n)
{
    int done = 0;
    do
    {
        const short piece = static_cast<short>(std::min(n - done, kLongestRender));
        if (voice.skip(false, piece) == 0)
            return done > 0;
        done += piece;
    } while (done < n);
    return true;
}

// The label piece of a slot: its bol's name up to the first '_', "-" for none.
std::size_t labelPiece(const RKxBoL* bol, const char** piece)
{
    const char* name = bol != nullptr ? bol->name : nullptr;
    if (name == nullptr || name[0] == '\0' || name[0] == '_')
    {
        *piece = "-";
        return 1;
    }
    *piece = name;
    const char* cut = std::strchr(name, '_');
    return cut != nullptr ? static_cast<std::size_t>(cut - name) : std::strlen(name);
}

bool hasEmptyName(const RKxBoL* bol)
{
    return bol != nullptr && (bol->name == nullptr || bol->name[0] == '\0');
}

} // namespace

// A phrase made ready for a player. Once taken up it carries back what the player let
// go: phrase is then the phrase before (counted, or null) and the pool the one before.
struct PreparedPhrase
{
    RKxTL* taal;
    TaalPhrase* phrase; // its taps counted up
    uint64_t ticket;    // while asked for
    int32_t taps;       // the voices it uses
    // A new pool when the player's is too small; null otherwise.
    StringPlayer** voices;
    float* voiceGain;
    int32_t voiceCount;
    // The poolAfter_ before this phrase.
    int32_t poolBefore;
    PreparedPhrase* nextTaken;
};

namespace
{

void deletePool(StringPlayer** voices, float* gains, int count)
{
    if (voices != nullptr)
        for (int k = 0; k < count; ++k)
            delete voices[k];
    delete[] voices;
    delete[] gains;
}

// Releases the phrase a record holds and frees the pool; under the taps' lock.
void dispose(PreparedPhrase* p)
{
    if (p->phrase != nullptr)
        release(p->phrase);
    deletePool(p->voices, p->voiceGain, p->voiceCount);
    delete p;
}

// The beat's label from its slots' bols, or null without memory for it.
char* makeLabel(const TaalPhrase* p, int beat)
{
    const int divisions = std::max(p->divisions, 1);
    RKxBoL* const* slots = p->bols + beat * divisions;

    // A beat whose later slots only let the first ring on is labelled by the first.
    bool onlyFirst = true;
    for (int s = 1; s < divisions; ++s)
        onlyFirst = onlyFirst && hasEmptyName(slots[s]);
    const int pieces = onlyFirst ? 1 : divisions;

    std::size_t size = 1;
    for (int s = 0; s < pieces; ++s)
    {
        const char* piece;
        size += labelPiece(slots[s], &piece);
    }
    char* label = new (std::nothrow) char[size];
    if (label == nullptr)
        return nullptr;
    char* end = label;
    for (int s = 0; s < pieces; ++s)
    {
        const char* piece;
        const std::size_t n = labelPiece(slots[s], &piece);
        std::memcpy(end, piece, n);
        end += n;
    }
    *end = '\0';
    return label;
}

// Every beat's label that a report can ask for; made once and kept with the phrase.
void makeLabels(TaalPhrase* p)
{
    const int divisions = std::max(p->divisions, 1);
    for (int beat = 0; beat * divisions < p->slotCount; ++beat)
        if (p->labelCache[beat] == nullptr)
            p->labelCache[beat] = makeLabel(p, beat);
}

} // namespace

RKxP::RKxP()
    : phrase(nullptr), taal(nullptr), currentBol(nullptr), voices(nullptr), voiceCount(0),
      voicesInUse(0), workBuffer(nullptr), slotFadeLength(kSlotFadeLength),
      slotFadeRamp(new float[kSlotFadeLength]), listener(nullptr), slotCount(0), slot(0),
      tempo(120.0f), samplesPerSlot(0), elapsed(0), sampleRate(0.0f), capacity(0), quality(0),
      voiceGain(nullptr), fadeMark{}, mixReach(0.0f), requested_(nullptr), tickets_(0),
      poolAfter_(0), waiting_(nullptr), taken_(nullptr)
{
    for (int i = 0; i < kSlotFadeLength; ++i)
        slotFadeRamp[i] = static_cast<float>(kSlotFadeLength - 1 - i) / kSlotFadeLength;
    setSampleRateAndVectorSize(44100.0f, 1024);
}

RKxP::~RKxP()
{
    {
        std::lock_guard<std::mutex> own(handOverLock_);
        std::lock_guard<std::mutex> taps(tapsLock());
        disposeRequested();
        disposeWaiting();
        releaseTaken();
        if (phrase != nullptr)
            release(phrase);
    }
    deleteVoices();
    delete[] workBuffer;
    delete[] slotFadeRamp;
}

void RKxP::deleteVoices()
{
    deletePool(voices, voiceGain, voiceCount);
    voices = nullptr;
    voiceGain = nullptr;
    voiceCount = 0;
}

void RKxP::setSampleRateAndVectorSize(float rate, int n)
{
    ensureBuffers(n);
    setSampleRate(rate);
}

void RKxP::ensureBuffers(int n)
{
    if (n <= capacity)
        return;
    float* grown = new (std::nothrow) float[n];
    if (grown == nullptr)
        return;
    delete[] workBuffer;
    workBuffer = grown;
    capacity = n;
    // A voice's own fade ramp is as long as the chunks it renders.
    prepareVoices();
}

void RKxP::setSampleRate(float rate)
{
    sampleRate = rate;
    prepareVoices();
}

// Every voice fitted to the signals, those of a new pool waiting to be taken up too,
// so that the vector that takes it up prepares nothing (preparing allocates).
void RKxP::prepareVoices()
{
    for (int k = 0; k < voiceCount; ++k)
        prepareVoice(*voices[k]);
    std::lock_guard<std::mutex> own(handOverLock_);
    PreparedPhrase* next = waiting_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    for (int k = 0; next->voices != nullptr && k < next->voiceCount; ++k)
        prepareVoice(*next->voices[k]);
    waiting_.store(next, std::memory_order_release);
}

void RKxP::prepareVoice(StringPlayer& voice) const
{
    voice.prepare(static_cast<short>(std::min<int32_t>(capacity, kLongestRender)), sampleRate);
}

void RKxP::setQuality(int q)
{
    quality = q;
    for (int k = 0; k < voiceCount; ++k)
        voices[k]->quality = static_cast<int16_t>(q);
}

// ---- the hand-over ----

bool RKxP::prepareSwitch(RKxTL* newTaal, TaalPhrase* newPhrase)
{
    std::vector<Tap*> unread;
    const uint64_t ticket = requestSwitch(newTaal, newPhrase, unread);
    if (ticket == 0)
        return false;
    std::vector<BufferAudio*> sounds;
    for (Tap* tap : unread)
        sounds.push_back(tap->readSound(PatchFolders()));
    return completeSwitch(ticket, unread, sounds);
}

uint64_t RKxP::requestSwitch(RKxTL* newTaal, TaalPhrase* newPhrase, std::vector<Tap*>& unread)
{
    if (newTaal == nullptr || newPhrase == nullptr)
        return 0;
    std::lock_guard<std::mutex> own(handOverLock_);
    std::lock_guard<std::mutex> taps(tapsLock());
    // What earlier switches let go goes first, as it went at their vectors; the phrase
    // asked for before goes after the new one is counted, so that a tap both use stays
    // loaded.
    releaseTaken();
    auto* next = new (std::nothrow) PreparedPhrase{};
    if (next == nullptr)
        return 0;
    next->taal = newTaal;
    next->phrase = newPhrase;
    next->ticket = ++tickets_;
    countUp(newPhrase);
    disposeRequested();
    requested_ = next;
    forEachTapUse(newPhrase,
                  [&unread](Tap* tap)
                  {
                      if (tap->loaded == 0 && tap->soundFile[0] != '\0' &&
                          std::find(unread.begin(), unread.end(), tap) == unread.end())
                          unread.push_back(tap);
                  });
    return next->ticket;
}

bool RKxP::completeSwitch(uint64_t ticket, const std::vector<Tap*>& unread,
                          std::vector<BufferAudio*>& sounds)
{
    std::lock_guard<std::mutex> own(handOverLock_);
    std::lock_guard<std::mutex> taps(tapsLock());
    PreparedPhrase* next =
        requested_ != nullptr && requested_->ticket == ticket ? requested_ : nullptr;
    for (std::size_t i = 0; i < unread.size() && i < sounds.size(); ++i)
        if (next != nullptr && unread[i]->loaded == 0)
        {
            unread[i]->take(sounds[i]);
            sounds[i] = nullptr;
        }
    for (BufferAudio*& sound : sounds)
    {
        delete sound; // loaded meanwhile, or no longer wanted
        sound = nullptr;
    }
    if (next == nullptr)
        return false;
    requested_ = nullptr;
    releaseTaken();
    disposeWaiting();
    TaalPhrase* newPhrase = next->phrase;
    if (newPhrase->maxTapsPerBol < 0)
        newPhrase->maxTapsPerBol = largestTapCount(newPhrase);
    // Every tap counted here is loaded by now; one with no sound file is marked so.
    forEachTapUse(newPhrase, [](Tap* tap) { tap->ensureLoaded(); });
    makeLabels(newPhrase);

    // The pool only grows: a larger one is made whole, in place of the one before.
    const int n = std::max(0, std::min<int>(newPhrase->maxTapsPerBol, kMaxVoices));
    next->poolBefore = poolAfter_;
    if (n > poolAfter_)
    {
        StringPlayer** grown = new (std::nothrow) StringPlayer*[n]();
        float* gains = new (std::nothrow) float[n];
        bool made = grown != nullptr && gains != nullptr;
        for (int k = 0; made && k < n; ++k)
            made = (grown[k] = new (std::nothrow) StringPlayer) != nullptr;
        if (made)
        {
            for (int k = 0; k < n; ++k)
            {
                StringPlayer& v = *grown[k];
                v.increment = 0.0;
                v.retriggerAllowed = false;
                prepareVoice(v);
                gains[k] = 1.0f;
            }
            next->voices = grown;
            next->voiceGain = gains;
            next->voiceCount = n;
            poolAfter_ = n;
        }
        else
        {
            // Without memory for more, the voices there are play.
            deletePool(grown, gains, grown != nullptr ? n : 0);
        }
    }
    next->taps = std::min<int32_t>(n, poolAfter_);
    waiting_.store(next, std::memory_order_release);
    return true;
}

void RKxP::withdraw()
{
    std::lock_guard<std::mutex> own(handOverLock_);
    std::lock_guard<std::mutex> taps(tapsLock());
    disposeRequested();
    disposeWaiting();
    releaseTaken();
}

void RKxP::releaseLetGo()
{
    std::unique_lock<std::mutex> own(handOverLock_, std::try_to_lock);
    if (!own.owns_lock())
        return;
    std::unique_lock<std::mutex> taps(tapsLock(), std::try_to_lock);
    if (taps.owns_lock())
        releaseTaken();
}

bool RKxP::waitingPhrase(RKxTL** t, TaalPhrase** p) const
{
    std::lock_guard<std::mutex> own(handOverLock_);
    const PreparedPhrase* next = waiting_.load(std::memory_order_acquire);
    if (next == nullptr)
        return false;
    *t = next->taal;
    *p = next->phrase;
    return true;
}

bool RKxP::hasWaitingPhrase() const
{
    return waiting_.load(std::memory_order_acquire) != nullptr;
}

void RKxP::disposeWaiting()
{
    PreparedPhrase* left = waiting_.exchange(nullptr, std::memory_order_acq_rel);
    if (left == nullptr)
        return;
    poolAfter_ = left->poolBefore;
    dispose(left);
}

void RKxP::disposeRequested()
{
    if (requested_ == nullptr)
        return;
    dispose(requested_);
    requested_ = nullptr;
}

void RKxP::releaseTaken()
{
    PreparedPhrase* p = taken_.exchange(nullptr, std::memory_order_acquire);
    while (p != nullptr)
    {
        PreparedPhrase* next = p->nextTaken;
        dispose(p);
        p = next;
    }
}

bool RKxP::takeUp()
{
    PreparedPhrase* next = waiting_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return false;

    // Every voice drops its sound; a new pool comes in whole, the old one goes back.
    for (int k = 0; k < voiceCount; ++k)
    {
        voices[k]->buffer = nullptr;
        voices[k]->setRegionEnd(0);
        voices[k]->setRegionStart(0);
    }
    if (next->voices != nullptr)
    {
        std::swap(voices, next->voices);
        std::swap(voiceGain, next->voiceGain);
        std::swap(voiceCount, next->voiceCount);
        // Fitted to the signals when it was made or when they were set up since.
        for (int k = 0; k < voiceCount; ++k)
        {
            voices[k]->quality = static_cast<int16_t>(quality);
            fadeMark[k] = 0;
        }
    }
    voicesInUse = std::min(next->taps, voiceCount);

    TaalPhrase* const before = phrase;
    phrase = next->phrase;
    taal = next->taal;
    next->phrase = before;
    const TaalPhrase* p = phrase;
    if (p->slotCount > 0)
        slotCount = p->slotCount;
    slot = 0;
    samplesPerSlot = computeSamplesPerSlot();
    elapsed = samplesPerSlot;

    // Nothing of the phrase before is read from here on.
    next->nextTaken = taken_.load(std::memory_order_relaxed);
    while (!taken_.compare_exchange_weak(next->nextTaken, next, std::memory_order_release,
                                         std::memory_order_relaxed))
    {
    }
    if (listener != nullptr)
        listener->taalChanged(taal, phrase);
    return true;
}

void RKxP::switchPhrase(RKxTL* newTaal, TaalPhrase* newPhrase)
{
    if (!prepareSwitch(newTaal, newPhrase) || !takeUp())
        return;
    std::lock_guard<std::mutex> own(handOverLock_);
    std::lock_guard<std::mutex> taps(tapsLock());
    releaseTaken();
}

int RKxP::computeSamplesPerSlot() const
{
    const TaalPhrase* p = phrase;
    const RKxTL* t = taal;
    if (p == nullptr || t == nullptr)
        return 0;
    const float slotsPerBeat = static_cast<float>(p->slotCount) / static_cast<float>(t->beats);
    const float length = (sampleRate * 60.0f) / (slotsPerBeat * tempo);
    // Extreme tempos and rates: a slot is never shorter than a sample, and never longer
    // than a count holds.
    if (!(length >= 1.0f))
        return 1;
    if (length >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int>(length);
}

void RKxP::restart()
{
    slot = 0;
    samplesPerSlot = computeSamplesPerSlot();
    elapsed = samplesPerSlot;
}

void RKxP::followTempo()
{
    const int length = computeSamplesPerSlot();
    if (length == samplesPerSlot)
        return;
    samplesPerSlot = length;
    if (elapsed > length)
        elapsed = length;
}

void RKxP::tuneVoice(int k, float ratio)
{
    if (k < 0 || k >= voiceCount)
        return;
    StringPlayer& v = *voices[k];
    v.ratio = static_cast<double>(ratio);
    const BufferAudio* sound = v.buffer;
    const float rate = v.outputRate;
    if (sound != nullptr && sound->loaded && rate > 0.0f)
        v.increment = static_cast<double>(ratio * sound->sampleRate / rate);
    else
        v.increment = 0.0;
}

bool RKxP::renderChunk(float* out, int n, float level, const float* faders, const int* switches)
{
    if (phrase == nullptr || n <= 0 || n > capacity)
        return false;
    const int64_t length = std::max<int32_t>(samplesPerSlot, 1);
    // A chunk never starts past its slot's end, even after a longer one.
    const int64_t e = std::max<int64_t>(0, std::min<int64_t>(elapsed, length));

    if (e + n < length)
    {
        elapsed = static_cast<int32_t>(e + n);
        if (currentBol == nullptr)
            return false;
        return renderMix(out, n, length - e, level, faders, switches);
    }

    // The new slot starts one sample before the counted boundary.
    const int64_t remaining = length - e;
    const int b = static_cast<int>(remaining > 0 ? remaining - 1 : 0);
    elapsed = static_cast<int32_t>(std::min<int64_t>(e + n - length, INT32_MAX));

    const bool ending = currentBol != nullptr && renderMix(out, b, b, level, faders, switches);
    step();
    const bool starting =
        currentBol != nullptr && renderMix(out + b, n - b, length, level, faders, switches);
    if (ending && !starting)
        platform::vclear(out + b, n - b);
    else if (starting && !ending)
        platform::vclear(out, b);
    reportBeat();
    return ending || starting;
}

bool RKxP::renderMix(float* span, int n, int64_t toSlotEnd, float level, const float* faders,
                     const int* switches)
{
    bool produced = false;
    auto mix = [&](StringPlayer& voice, int k)
    {
        float* own = produced ? workBuffer : span;
        if (!renderVoice(voice, own, n))
            return;
        const float g = level * faders[k] * voiceGain[k];
        mixReach += voice.reachAt(g);
        if (fadeMark[k] != 0)
        {
            // Sample j lies toSlotEnd - j samples before the slot's end; the last
            // kSlotFadeLength of them follow the ramp down to 0.
            const int64_t first = std::max<int64_t>(0, toSlotEnd - kSlotFadeLength);
            const int64_t last = std::min<int64_t>(n, toSlotEnd);
            if (first < last)
                platform::vmul(own + first, slotFadeRamp + (kSlotFadeLength - toSlotEnd + first),
                               own + first, last - first);
        }
        if (!produced)
        {
            if (g != 1.0f)
                platform::vsmul(own, g, own, n);
        }
        else if (g == 1.0f)
        {
            platform::vadd(own, span, span, n);
        }
        else
        {
            platform::vsma(own, g, span, span, n);
        }
        produced = true;
    };
    // A voice at gain 0 adds only zeros: it is left for a second pass, which renders
    // it after the others only where the signs of those zeros could show (see
    // StringPlayer::settlesZeros); such voices alone mix silence, +0.0. Rendering
    // changes no voice's buffer, gain or weight, so the second pass finds the voices
    // the first left.
    auto silent = [&](const StringPlayer& voice, int k)
    { return voice.mixesOnlyZerosAt(level * faders[k] * voiceGain[k]); };
    bool anySilent = false;
    for (int k = 0; k < voicesInUse; ++k)
    {
        StringPlayer& voice = *voices[k];
        if (voice.state != 1 || switches[k] == 0)
            continue;
        if (silent(voice, k))
            anySilent = true;
        else
            mix(voice, k);
    }
    if (!anySilent)
        return produced;
    const bool settled = StringPlayer::settlesZeros(produced ? span : nullptr, n);
    bool zerosAlone = false;
    for (int k = 0; k < voicesInUse; ++k)
    {
        StringPlayer& voice = *voices[k];
        if (voice.state != 1 || switches[k] == 0 || !silent(voice, k))
            continue;
        if (!settled)
            mix(voice, k);
        else if (skipVoice(voice, n) && !produced)
            zerosAlone = true;
    }
    if (zerosAlone)
    {
        platform::vclear(span, n);
        produced = true;
    }
    return produced;
}

void RKxP::step()
{
    const TaalPhrase* p = phrase;
    if (++slot > slotCount)
        slot = 1;
    const int i = slot - 1;
    const bool inPhrase = i < p->slotCount;
    currentBol = inPhrase ? p->bols[i] : nullptr;
    const float slotGain = inPhrase ? p->gains[i] : 1.0f;
    const int nextIndex = slotCount > 0 ? slot % slotCount : 0;
    RKxBoL* next = nextIndex < p->slotCount ? p->bols[nextIndex] : nullptr;
    if (currentBol == nullptr)
        return;

    const int taps = std::min<int>(voicesInUse, currentBol->tapCount);
    for (int k = 0; k < taps; ++k)
    {
        Tap* tap = currentBol->taps[k];
        // Loaded when the phrase was made ready; one that failed has no sound.
        if (tap == nullptr || tap->sound == nullptr)
            continue;
        restartVoice(*voices[k], tap->sound);
        voiceGain[k] = slotGain * currentBol->gains[k];
        if (next != nullptr)
        {
            // A voice fades out exactly when the next slot restarts it.
            const Tap* following = k < next->tapCount ? next->taps[k] : nullptr;
            fadeMark[k] = following != nullptr && following->sound != nullptr ? 1 : 0;
        }
    }
}

void RKxP::reportBeat()
{
    TaalPhrase* p = phrase;
    if (listener == nullptr || p == nullptr)
        return;
    const int divisions = std::max(p->divisions, 1);
    const int i = slot - 1;
    if (i < 0 || i >= p->slotCount || i % divisions != 0)
        return;
    const int beat = i / divisions + 1;
    const char* slotLabel = p->labels[i] != nullptr ? p->labels[i] : "";
    t_symbol** cache = &p->symbolCache[i];
    const float bpm = tempo;
    if (bpm > kUnlabelledTempo)
    {
        if (beat == 1)
            listener->beat(beat, slotLabel, cache, beatLabel(beat - 1));
        else if (beat == 3)
            listener->stop();
    }
    else if (bpm > kLabelledTempo)
    {
        listener->beat(beat, slotLabel, cache, "");
    }
    else
    {
        listener->beat(beat, slotLabel, cache, beatLabel(beat - 1));
    }
}

const char* RKxP::beatLabel(int beat)
{
    // Made when the phrase was made ready; none only when memory ran out.
    const char* label = phrase.load()->labelCache[beat];
    return label != nullptr ? label : "";
}
