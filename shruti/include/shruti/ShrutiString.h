// A string of the shruti box: a tampura string whose every new sound becomes a
// seamless sustain loop that plays for as long as the string is on.
#pragma once

#include <cstdint>

#include "tampura/TampuraString.h"

class BufferAudio;

class ShrutiString : public TampuraString
{
public:
    // Loops the cache's sound for id; true when it loaded and could be looped.
    bool setAudioResource(const char* id) override;
    // Plays file as a loop; a sound of the plug-in bundle ("::" name) keeps its
    // stored length without a cross-fade. True when it loaded and could be looped.
    bool setSoundFile(TampuraSoundFile* file) override;

    // Makes the loop of the sound the string last chose (see makeSustainLoop).
    bool makeSustainLoop();
    // On the loader, before any string plays them: the sustain loop of the samples of
    // the file named name, as setSoundFile would make it (1 made, 0 refused, -1 none
    // for a sound of the bundle).
    static int8_t prepareLoop(BufferAudio* samples, const char* name);

private:
    // Makes the loop of change's sound (unless crossFade is false: the sound loops as
    // it is; or made is 1 or 0: made, or refused, on the loader) before any player sees
    // it, and hands it over to restart and repeat without end; a sound that cannot be
    // looped is handed over as it is. Whether it was looped.
    bool chooseLoop(SoundChange change, bool crossFade, int8_t made = -1);
};
