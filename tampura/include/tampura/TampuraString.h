// One string of the drone: its switch, level, own tuning offset, the name of the
// sound it plays and the player that plays it at the string's pitch.
#pragma once

#include <mutex>
#include <string>

#include "tampura/TampuraSoundFile.h"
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
    // The whole name of the current sound ("" for none); name holds it cut to 511.
    const char* selectedName() const { return selectedName_.c_str(); }

    SharedValue<bool> on;
    SharedValue<float> level; // linear, never clamped
    float ratio;              // last told by the total tuning
    TuningGroup tuning;       // the string's own offset
    char name[512];
    StringPlayer player;
    // The owner's lock: the audio thread holds it while it renders, so the player's
    // sound and region are swapped under it. Null: no owner renders concurrently.
    std::mutex* renderLock;

protected:
    void setName(const char* text);
    // Points the player at buffer (null for none) and fits its region to it; loop
    // is cleared unless keepLoop.
    void swapSound(BufferAudio* buffer, bool keepLoop);

private:
    std::string selectedName_;
};
