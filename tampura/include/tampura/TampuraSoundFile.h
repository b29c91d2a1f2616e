// A sound file shared by the strings of one generator: loaded by the first string
// that takes it, counted per selection, its samples released when no string holds it.
#pragma once

#include <cstdint>

#include "toolkit/NamedObj.h"

class BufferAudio;

class TampuraSoundFile : public NamedObj
{
public:
    // name: a path, or "::" and the name of a sound of the plug-in bundle; may be null.
    explicit TampuraSoundFile(const char* name);
    // Destroys the samples if loaded.
    ~TampuraSoundFile() override;

    // Loads the samples unless a load was tried since the file was made or released;
    // a failed load posts the not-found message. True when the file has samples.
    bool load();
    // Back to unloaded, so that the next taker loads the file again; the samples are
    // handed to the caller, who frees them once no player can still be reading them.
    BufferAudio* release();

    BufferAudio* buffer; // owned; null before loading, after a failed load, after release
    bool loadTried;      // since the file was made or last released
    int32_t refCount;    // string selections that hold the file
};
