// The taal generator engine: every setting of the taal rhythm generator (the quality and
// tempo of its phrase player, the general level, nine instruments' switches, faders and
// tunings, the main and global tunings, the laya-follow switch) as 55 float parameters,
// and one string parameter that selects a taal and phrase; one factory program per
// phrase of every taal of the book.
//
// Threads: the setters run on message threads (two may meet); each single setting is
// one atomic word, and the tuning groups are kept under a lock that only message
// threads take. What the tunings and the quality make of the voices reaches them at
// the start of the next vector (applyVoiceSettings). The string parameter makes its
// selection ready on the caller's thread; the switch and everything under "audio
// thread" run inside the facade's process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "taal/RKxP.h"
#include "toolkit/ParameterDescriptor.h"
#include "toolkit/SharedValue.h"
#include "toolkit/TuningGroup.h"
#include "toolkit/VstParameterHandler.h"
#include "toolkit/VstProgramManager.h"

class RKxBN;
class RKxTL;
class TaalPhrase;
struct TaalRole;

// A selection text, "unique name@phrase index", and its terminating zero: a unique name
// of 255 characters and any int fit.
constexpr std::size_t kSelectionTextSize = 256 + 1 + 11 + 1;

class RKxG : public VstParameterHandler, public VstProgramManager
{
public:
    static constexpr int kParameters = 55;
    static constexpr int kInstruments = RKxP::kMaxVoices;

    enum class TuningPart
    {
        Semitones,
        Cents,
        Tenths
    };

    // The levels, switches and faders of the mix as the audio thread reads them.
    struct MixSettings
    {
        float level;
        float faders[kInstruments];
        int switches[kInstruments];
    };

    // The first two arguments have no effect; version 1001 reads "1.0.0". The book is
    // not owned; its taals and phrases give the factory programs.
    RKxG(long unused, bool unusedFlag, long version, RKxBN* book);
    ~RKxG() override;

    RKxG(const RKxG&) = delete;
    RKxG& operator=(const RKxG&) = delete;

    // ---- parameters ----
    long getParameterCount() override;
    void setParameter(long index, float value) override;
    float getParameter(long index) override;
    const char* getParameterUID(long index) override;
    long getParameterIndex(const char* key) override;
    long getStringParameterCount() override;
    // Message side: makes the taal and phrase of a selection text ready, its tap sounds
    // loaded, in place of one still waiting; the switch waits for
    // switchToPendingSelection. A text that names no phrase changes nothing.
    void setStringParameter(long index, const char* value) override;
    // The selection playing ("%s@%d"), valid until the next call; null before a phrase.
    const char* getStringParameter(long index) override;
    const char* getStringParameterUID(long index) override;
    long getStringParameterIndex(const char* key) override;
    // The value as a host shows it, in text of size bytes (64 always suffice).
    void getParameterDisplay(long index, char* text, std::size_t size);
    void prepareBuffers();

    // ---- selections ----
    // "%s@%d" of the taal's unique name and the phrase's index, cut to size bytes.
    static void formatSelection(const RKxTL* taal, const TaalPhrase* phrase, char* text,
                                std::size_t size);
    // The taal and phrase that a selection text names (the index after its last '@',
    // read with a sign); false, leaving both alone, when it names none.
    bool findSelection(const char* text, RKxTL** taal, TaalPhrase** phrase) const;
    // Recalls the program of that name: its float settings at once, its taal and phrase
    // given back for the facade to hand to the audio thread. False (with a console
    // error when there is no such program) when it selects nothing.
    bool recallProgram(const char* name, RKxTL** taal, TaalPhrase** phrase);
    // The selection waiting for the audio thread; false when none is.
    bool pendingSelection(RKxTL** taal, TaalPhrase** phrase) const;
    // The selection waiting, if any, is not switched to.
    void withdrawSelection();

    // ---- settings (message threads) ----
    // 1 and 2 stand, anything else is 0.
    void setQuality(long quality);
    // Below 1.0 (or NaN): 1.0.
    void setTempo(float bpm);
    void setGeneralLevel(float level);
    // Instruments 0 to 8; any other is ignored.
    void setInstrumentOn(long k, bool on);
    void setInstrumentFader(long k, float level);
    // Semitones and tenths are cut to 16 bits, cents read as a float.
    void setMainTuning(TuningPart part, long value);
    void setGlobalTuning(TuningPart part, long value);
    void setInstrumentTuning(long k, TuningPart part, long value);
    void setBypass(bool on);
    void requestRestart();

    // ---- audio thread ----
    // First thing in every vector: the quality and the voices' ratios as last set.
    void applyVoiceSettings();
    // Every allocated voice takes its ratio again (after a switch made new voices).
    void retuneVoices();
    bool hasPendingSelection() const;
    // The player switches to the pending selection, and the voices are retuned; false
    // when none was waiting.
    bool switchToPendingSelection();
    // True once for every restart asked for.
    bool takeRestartRequest();
    MixSettings mixSettings() const;

    RKxBN* book; // not owned
    TuningGroup mainTuning;
    TuningGroup globalTuning;
    TuningGroup totalTuning; // main + global, per component
    TuningGroup instrumentTuning[kInstruments];
    RKxP player;
    SharedValue<float> generalLevel;
    SharedValue<float> instrumentFaders[kInstruments];
    SharedValue<int32_t> instrumentSwitches[kInstruments];
    std::atomic<bool> restartRequested;
    SharedValue<int32_t> layaFollow; // stored and shown only
    ParameterDescriptor descriptors[kParameters];
    SharedValue<int32_t> bypass;
    int32_t vectorSize;
    char versionText[256];

private:
    void setPart(const TaalRole& role, float value);
    float part(const TaalRole& role);
    void displayPart(const TaalRole& role, char* text, std::size_t size);
    // Under tuningLock_: what the groups make of each voice, for the audio thread.
    void publishRatios();

    // Message threads: the tuning groups and what they make of the voices.
    mutable std::mutex tuningLock_;
    SharedValue<float> voiceRatio_[kInstruments];
    std::atomic<bool> retunePending_;
    SharedValue<int32_t> quality_; // as last set; the player takes it up
    char stringParameterText_[kSelectionTextSize];
};
