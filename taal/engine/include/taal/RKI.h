// The engine of an rk~ object: the one class through which its host glue reaches the
// taal generator. Message threads select taals and phrases and change settings; the
// audio thread takes a selection up at the start of its next vector and renders.
//
// Threads: a selection is asked for on the message thread that makes it; its tap sounds
// are read on the module's loader (Loads), and it is made ready (its voices made) and
// published whole back on the message side, where process takes it up at the start of
// its next vector, never waiting. A live host plays the phrase before meanwhile; an
// offline one has it ready before the message returns. Every single setting is one
// atomic word of the generator; the voices take their tuning and quality at the start
// of the next vector. setSampleRate and setVectorSize never run during process.
#pragma once

#include <atomic>
#include <mutex>

#include "host/files.h"
#include "shruti/AGI.h"
#include "taal/RKxG.h"
#include "toolkit/Loads.h"

class BeatListener;
class RKxBN;
class RKxTL;
class TaalPhrase;

class RKI : public AGI
{
public:
    // What a "taal" report tells of a taal and one of its phrases.
    struct TaalInfo
    {
        const char* name; // the unique name
        const char* description;
        const char* divisions; // "" when the taal has none
        const char* layaName;  // "" when the phrase has no laya
        const char* displayText;
        int beats;
        int minTempo; // the laya's tempos; 0 and 0 without one
        int maxTempo;
    };

    // Silent until the bypass is cleared: quality 1, level 1.0, tempo 80, no taal.
    RKI();
    // Deletes the generator; its player gives back the taps its phrase used.
    ~RKI() override;

    // The definitions book of the process, shared by every engine and never freed:
    // filled once, by the first engine, from the shipped catalogue unless another
    // loader was set before.
    static RKxBN* getTaalBook();
    static void setTaalBookLoader(void (*loader)(RKxBN& book));

    // Receives the beat and taal reports of this engine and its player; not owned.
    void setListener(BeatListener* l);

    void setVectorSize(int n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override;
    // Not bypassed, and voices in use or a selection waiting to be switched to.
    bool isActive() override;
    // signals[0] the mix, signals[1] the status: its sample 0 is 1.0 when the mix was
    // rendered, 3.0 when nothing was (the mix is then all zeros).
    void process(float** signals) override;

    // ---- selection (message threads) ----
    // The taal of that unique name, with its phrase for the tempo: the first whose
    // laya holds the tempo (truncated), else the last phrase when the tempo lies above
    // it, the first when it lies below, else the default phrase.
    void selectTaal(const char* uniqueName);
    // Phrase index of the taal last selected by name or by a program.
    void selectPhrase(long index);
    // A program's settings at once; its taal and phrase as a selection.
    void setProgram(const char* name);
    TaalInfo getTaalInfo(RKxTL* taal, TaalPhrase* phrase) const;
    // Not on the audio thread: the sounds of phrases switched from are freed, unless a
    // selection under way frees them.
    void releaseSwitchedFrom();
    // Message side: the selections whose tap sounds were read since are made ready.
    void finishLoads() { loads.finish(); }

    // ---- settings (message threads) ----
    void setLevel(float level);
    // Below 1.0 (or NaN): 1.0.
    void setTempo(float bpm);
    // 1 cubic, 2 six-point, anything else linear.
    void setQuality(long quality);
    void restart();
    // True silences the engine; the slot counter stands still meanwhile.
    void setBypass(bool bypass);
    // Has no effect.
    void setState(bool state);
    // Instruments 0 to 8; any other is ignored.
    void setInstrumentOn(long k, bool on);
    void setInstrumentFader(long k, float level);
    // The tuning of the whole rhythm.
    void setGlobalSemitones(long value);
    void setGlobalCents(long value);
    void setGlobalTenths(long value);
    // A transposition added to it.
    void setTranspositionSemitones(long value);
    void setTranspositionCents(long value);
    void setTranspositionTenths(long value);
    // Instrument k's own offset.
    void setInstrumentSemitones(long k, long value);
    void setInstrumentCents(long k, long value);
    void setInstrumentTenths(long k, long value);

    RKxG* generator; // owned
    BeatListener* listener;
    char selectedTaalName[256]; // the taal last selected by name; "" at first
    Loads loads;                // the selections' tap sounds

private:
    // With requestLock_ held: phrase of taal made ready for the audio thread, then the
    // report.
    void request(RKxTL* taal, TaalPhrase* phrase);
    // The mix is silent this vector.
    void silence(float** signals) const;

    std::mutex requestLock_;
    const PatchFolders folders_; // where the object it was made for finds its files
};
