// One recorded stroke of the taal definitions ("tap" entry) and its sound.
#pragma once

#include "host/files.h"
#include "toolkit/NamedObj.h"

class BufferAudio;

class Tap : public NamedObj
{
public:
    // Copies of the texts; null reads as "".
    Tap(const char* name, const char* soundFile, const char* instrument, float p);
    ~Tap() override;

    // Once loaded, a tap stays so, with or without a sound, until unload: a sound
    // that cannot be read is not asked for again on every slot.
    void ensureLoaded();
    void unload();
    // The tap's sound read now, a file looked for in folders (readSound): the caller's;
    // null when it has none or it cannot be read (the reader has said why).
    BufferAudio* readSound(const PatchFolders& folders) const;
    // Loaded from now on, with sound (null for none), which the tap then owns.
    void take(BufferAudio* sound);

    // The id of the sound as AudioResource takes it: a path, or "::" and a name.
    char* soundFile;
    // Copied into every bol slot that plays the tap.
    char* instrument;
    float p;
    BufferAudio* sound; // owned; null until loaded
    int loaded;
    // Slot uses made by the players' current phrases.
    int useCount;
};
