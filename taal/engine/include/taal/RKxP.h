// The phrase player: plays one phrase of a taal as mono audio. Slot k of the bol that
// a slot holds sounds on voice k, restarted at every slot boundary; voices are mixed
// with their gains and faded out before a boundary that restarts them; beats and
// phrase changes are reported to a BeatListener.
//
// Everything but the settings below runs on the audio thread: the switch, rendering,
// the tap loads and releases they cause and the listener's calls. setSampleRate and
// ensureBuffers come at signal set-up, never during a render. tempo is the one field
// that the message thread writes.
#pragma once

#include <cstdint>

#include "toolkit/SharedValue.h"

class BeatListener;
class RKxBoL;
class RKxTL;
class StringPlayer;
class TaalPhrase;

class RKxP
{
public:
    // One voice per instrument: a bol's taps from the tenth on are not played.
    static constexpr int kMaxVoices = 9;
    static constexpr int kSlotFadeLength = 512;

    // Silent, without a phrase: tempo 120, 44,100 Hz, room for chunks of 1024.
    RKxP();
    // Counts down the taps of the phrase it plays and unloads those that no player's
    // phrase uses any more.
    virtual ~RKxP();

    RKxP(const RKxP&) = delete;
    RKxP& operator=(const RKxP&) = delete;

    void setSampleRateAndVectorSize(float sampleRate, int n);
    // Room for chunks of n samples; never shrinks.
    void ensureBuffers(int n);
    void setSampleRate(float sampleRate);
    // 0 linear, 1 cubic, 2 six-point; for the player and every voice. Audio thread:
    // message threads set it through the generator, which hands it over.
    void setQuality(int q);
    // A pool for phrases whose bols have at most n taps (no more than kMaxVoices).
    void allocateVoices(int n);
    // Plays phrase, one of taal's phrases, from its first slot.
    void switchPhrase(RKxTL* taal, TaalPhrase* phrase);
    // Renders n samples (at most one slot and the buffers' room) of the mix into out:
    // level is the general level, faders and switches are indexed by voice. True when
    // a voice sounded, and then all n samples are written; otherwise out is untouched.
    bool renderChunk(float* out, int n, float level, const float* faders, const int* switches);

    // The length of a slot at the current tempo and rate, at least 1 sample; 0 without
    // a taal.
    int computeSamplesPerSlot() const;
    // Back to the phrase's start: the next chunk begins slot 1 and reports beat 1.
    void restart();
    // Takes up a tempo change: a slot already longer than the new length ends at the
    // next chunk.
    void followTempo();
    // Voice k's pitch ratio; its increment follows when it holds a sound.
    void tuneVoice(int k, float ratio);
    // Loads every tap of the phrase not tried yet (audio thread).
    static void ensureTapsLoaded(const TaalPhrase* phrase);

    SharedValue<TaalPhrase*> phrase; // not owned; null until the first switch
    SharedValue<RKxTL*> taal;        // not owned
    RKxBoL* currentBol;              // not owned; null in a rest or before the first slot
    StringPlayer** voices;           // the pool, owned; it only grows
    int32_t voiceCount;
    SharedValue<int32_t> voicesInUse; // the largest tap count of the phrase's bols, capped
    float* workBuffer;                // capacity samples: every voice after the first
    int32_t slotFadeLength;
    float* slotFadeRamp;    // (511 - i) / 512: the fade-out before a boundary
    BeatListener* listener; // not owned; may be null
    int32_t slotCount;
    int32_t slot;             // 1-based; 0 after a switch or a restart
    SharedValue<float> tempo; // beats per minute, never below 1
    int32_t samplesPerSlot;
    int32_t elapsed; // samples of the current slot already rendered
    float sampleRate;
    int32_t capacity;
    int32_t quality;
    float* voiceGain;             // per voice: slot gain x tap gain at its last restart
    int32_t fadeMark[kMaxVoices]; // per voice: fade out before the next boundary

private:
    bool renderMix(float* span, int n, int64_t toSlotEnd, float level, const float* faders,
                   const int* switches);
    void step();
    void reportBeat();
    const char* beatLabel(int beat);
    void prepareVoice(StringPlayer& voice) const;
    void deleteVoices();
};
