// A string of the shruti box: a tampura string whose every new sound becomes a
// seamless sustain loop that plays for as long as the string is on.
#pragma once

#include <cstdint>

#include "tampura/TampuraString.h"

class ShrutiString : public TampuraString
{
public:
    // Loops the cache's sound for id; true when it loaded and could be looped.
    bool setAudioResource(const char* id) override;
    // Plays file as a loop; a sound of the plug-in bundle ("::" name) keeps its
    // stored length without a cross-fade. True when it loaded and could be looped.
    bool setSoundFile(TampuraSoundFile* file) override;

    // Makes the loop of the sound the player points at (see makeSustainLoop).
    bool makeSustainLoop();

private:
    // Drops the tail of the sound faded for the loop (none: faded null), then
    // restarts the player at its region start (a faded restart when it is playing)
    // and lets it repeat without end.
    void resetPlayState(BufferAudio* faded, int32_t keep);
};
