// A sound file shared by the strings of one generator: taken by the first string
// that selects it, counted per selection, its hold given back when no string holds it.
// The samples themselves are shared with the module's other generators
// (SharedSounds).
#pragma once

#include <cstdint>

#include "host/files.h"
#include "toolkit/NamedObj.h"

class BufferAudio;

class TampuraSoundFile : public NamedObj
{
public:
    // name: a path, or "::" and the name of a sound of the plug-in bundle; may be null.
    explicit TampuraSoundFile(const char* name);
    // A file whose load was tried: samples is a hold on them, or null when they
    // could not be loaded.
    TampuraSoundFile(const char* name, BufferAudio* samples);
    // Gives the hold on the samples back if loaded.
    ~TampuraSoundFile() override;

    // A hold on the samples that name names, looked for in folders (SharedSounds),
    // read unless a current copy is held (keep, a copy the generator holds, stays
    // current when its file has gone since). Null without a word for an empty name,
    // else after the reader's line and the not-found line.
    static BufferAudio* take(const char* name, const PatchFolders& folders,
                             const BufferAudio* keep = nullptr);

    // Loads the samples (looked for in patch_folders()) unless a load was tried since
    // the file was made or released; a failed load posts the not-found message. True
    // when the file has samples.
    bool load();
    // Back to unloaded, so that the next taker takes the file again; the hold on the
    // samples is handed to the caller, who gives it back (SharedSounds::giveBack)
    // once no player of this generator can still be reading them.
    BufferAudio* release();

    BufferAudio*
        buffer; // a hold on shared samples; null before loading, after a failed load, after release
    bool loadTried;   // since the file was made or last released
    int32_t refCount; // string selections that hold the file
    // For a shruti box: its samples made into a sustain loop (1), refused (0), or not
    // yet tried (-1).
    int8_t sustain = -1;
};
