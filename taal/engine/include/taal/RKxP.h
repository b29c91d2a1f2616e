// The phrase player: plays one phrase of a taal as mono audio. Slot k of the bol that
// a slot holds sounds on voice k, restarted at every slot boundary; voices are mixed
// with their gains and faded out before a boundary that restarts them; beats and
// phrase changes are reported to a BeatListener.
//
// Threads: a new phrase is asked for on a message thread (requestSwitch: its taps
// counted), its taps' sounds are read wherever the caller reads them (a loader), and it
// is made ready back on a message thread (completeSwitch: its taps loaded, its beat
// labels made and, when the pool is too small, the voices it needs). It is published
// whole, and the audio thread takes it up at the start of a vector (takeUp) without
// reading a file, allocating, freeing or waiting. What the
// player let go comes back, to be released off the audio thread: by the next
// selection, or by releaseLetGo once the switch has been reported.
// Rendering, the step and the listener's beat calls run on the audio thread;
// setSampleRate and ensureBuffers come at signal set-up, never during a render. tempo
// is the one setting that message threads write.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "toolkit/SharedValue.h"

class BeatListener;
class BufferAudio;
class RKxBoL;
class RKxTL;
class StringPlayer;
class TaalPhrase;
class Tap;
struct PreparedPhrase;

class RKxP
{
public:
    // One voice per instrument: a bol's taps from the tenth on are not played.
    static constexpr int kMaxVoices = 9;
    static constexpr int kSlotFadeLength = 512;

    // Silent, without a phrase: tempo 120, 44,100 Hz, room for chunks of 1024.
    RKxP();
    // Counts down the taps of the phrase it plays, and of one still waiting, and
    // unloads those that no player's phrase uses any more. No vector runs any more.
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
    // ---- the hand-over of a phrase ----
    // Message side: makes phrase, one of taal's, ready and publishes it for the next
    // vector, in place of one still waiting; a tap that cannot be loaded says so on the
    // console now. Also releases what earlier switches let go. False, with nothing
    // published, when there is no memory for it. (requestSwitch, the sounds read, then
    // completeSwitch.)
    bool prepareSwitch(RKxTL* taal, TaalPhrase* phrase);
    // Message side, the first half of a switch: phrase, one of taal's, counted and
    // asked for in place of one still asked for. Its taps whose sounds are still to be
    // read are put in unread, once each. The request's ticket; 0 without memory for it.
    uint64_t requestSwitch(RKxTL* taal, TaalPhrase* phrase, std::vector<Tap*>& unread);
    // Message side, the second half, once sounds holds what was read for unread (one
    // each, null for one that could not be read; the player's from now on): the taps
    // not loaded meanwhile take them, and the phrase is made ready and published for
    // the next vector, in place of one still waiting. False, the sounds freed, when the
    // request was withdrawn or another came after it.
    bool completeSwitch(uint64_t ticket, const std::vector<Tap*>& unread,
                        std::vector<BufferAudio*>& sounds);
    // Message side: the phrase asked for or waiting, if any, is not played.
    void withdraw();
    // Any thread but the audio thread: releases what earlier switches let go, unless a
    // message thread is busy with a selection, which then releases it.
    void releaseLetGo();
    // Message side: the taal and phrase waiting; false when none is.
    bool waitingPhrase(RKxTL** taal, TaalPhrase** phrase) const;
    bool hasWaitingPhrase() const;
    // Audio thread: plays the phrase waiting from its first slot; false when none was.
    bool takeUp();
    // One thread, no vector under way: prepareSwitch, takeUp, and the release of the
    // phrase before.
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

    SharedValue<TaalPhrase*> phrase;  // not owned; null until the first switch
    SharedValue<RKxTL*> taal;         // not owned
    RKxBoL* currentBol;               // not owned; null in a rest or before the first slot
    StringPlayer** voices;            // the pool, owned; it only grows
    int32_t voiceCount;               // audio thread
    SharedValue<int32_t> voicesInUse; // the largest tap count of the phrase's bols, capped
    float* workBuffer;                // capacity samples: every voice after the first
    int32_t slotFadeLength;
    float* slotFadeRamp;    // (511 - i) / 512: the fade-out before a boundary
    BeatListener* listener; // not owned; may be null
    int32_t slotCount;
    int32_t slot;             // 1-based; 0 after a switch or a restart
    SharedValue<float> tempo; // beats per minute, never below 1
    int32_t samplesPerSlot;
    int32_t elapsed;               // samples of the current slot already rendered
    SharedValue<float> sampleRate; // read by message threads to make voices
    SharedValue<int32_t> capacity;
    int32_t quality;
    float* voiceGain;             // per voice: slot gain x tap gain at its last restart
    int32_t fadeMark[kMaxVoices]; // per voice: fade out before the next boundary
    // Audio thread: what the reaches of the voices mixed since it was last set to 0
    // add up to (StringPlayer::reachAt), at least the largest magnitude of their mixes.
    float mixReach;

private:
    bool renderMix(float* span, int n, int64_t toSlotEnd, float level, const float* faders,
                   const int* switches);
    void step();
    void reportBeat();
    const char* beatLabel(int beat);
    void prepareVoice(StringPlayer& voice) const;
    void deleteVoices();
    void prepareVoices();
    // Message side, under handOverLock_ and the taps' lock.
    void disposeWaiting();
    void disposeRequested();
    void releaseTaken();

    // Message threads, one at a time: the hand-over's side of the message threads.
    mutable std::mutex handOverLock_;
    // Asked for, its sounds being read; under handOverLock_.
    PreparedPhrase* requested_;
    uint64_t tickets_;
    // The voices the pool holds once the phrase published last is taken up.
    int32_t poolAfter_;
    std::atomic<PreparedPhrase*> waiting_;
    // Taken up, carrying what the player let go; pushed by the audio thread.
    std::atomic<PreparedPhrase*> taken_;
};
