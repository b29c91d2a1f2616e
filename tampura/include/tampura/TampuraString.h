// One string of the drone: its switch, level, own tuning offset, the name of the
// sound it plays and the player that plays it at the string's pitch.
//
// A new sound is chosen on a message thread and loaded completely there. Until the
// signals are first set up no vector can run, and it reaches the player at once;
// from then on it is handed over whole, and the audio thread takes it up at the
// start of its next vector.
#pragma once

#include <cstdint>

#include "tampura/TampuraSoundFile.h"
#include "toolkit/SharedRecord.h"
#include "toolkit/SharedValue.h"
#include "toolkit/StringPlayer.h"
#include "toolkit/TuningGroup.h"
#include "toolkit/TuningListener.h"

class BufferAudio;

class TampuraString : public TuningListener
{
public:
    TampuraString();
    ~TampuraString() override;

    TampuraString(const TampuraString&) = delete;
    TampuraString& operator=(const TampuraString&) = delete;

    // The ratio of the generator's total tuning; the player's pitch follows.
    void tuningChanged(float ratio) override;
    // Plays the module cache's sound for id; true when it is loaded.
    virtual bool setAudioResource(const char* id);
    // Plays file, loading it if no load was tried; true when it has samples. A null
    // file leaves the string without sound.
    virtual bool setSoundFile(TampuraSoundFile* file);

    // The player's ratio: ratio x the string's own offset, as single-precision factors.
    void applyPitch();
    // The file given to the last setSoundFile (null for none).
    TampuraSoundFile* soundFile() const { return file_; }
    // The sound last chosen, which the player has or takes up at its next vector.
    BufferAudio* chosenSound() const { return chosen_; }

    // The signals are set up (on the message side, with no vector running): the
    // sounds chosen from now on are handed over to the audio thread.
    void handSoundsOver() { handsOver_ = true; }
    // Audio thread, at the start of a vector before the string is rendered, or the
    // signals' set-up: the sound handed over since, if any, reaches the player.
    void takeSound();

    SharedValue<bool> on;
    SharedValue<float> level; // linear, never clamped
    float ratio;              // last told by the total tuning
    TuningGroup tuning;       // the string's own offset
    char name[512];
    StringPlayer player;

protected:
    // What the player does with a new sound when it takes it up.
    struct SoundChange
    {
        BufferAudio* buffer = nullptr; // loaded, or null for no sound
        int32_t frames = 0;            // the region's end: the sound's frames when it was chosen
        bool clearLoop = true;         // the loaders clear the loop flag; a null file leaves it
        bool sustain = false;          // restart at the region start and repeat without end
    };

    // The change of setSoundFile (file) and of setAudioResource (id): the name taken,
    // the sound loaded, nothing handed over yet.
    SoundChange fileChange(TampuraSoundFile* file);
    SoundChange resourceChange(const char* id);
    // Hands change to the player.
    void choose(const SoundChange& change);

private:
    void setName(const char* text);
    // The player takes change.
    void apply(const SoundChange& change);
    // The region reset of a new sound of frames frames.
    void fitRegion(int32_t frames);

    TampuraSoundFile* file_;
    BufferAudio* chosen_;
    bool handsOver_;
    SharedRecord<SoundChange> pending_;
};
