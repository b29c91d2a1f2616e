// One sound asked for by id, loaded once when the resource is made. The id is a
// file path whose extension picks the reader (AIFF, AIFC, WAVE, SPCMI), or "::" and
// a name for a sound among the plug-in bundle's resources (SPCMI, AIFF or AIFC).
#pragma once

#include <cstdint>
#include <mutex>

#include "host/files.h"

class AUDIOReader;
class BufferAudio;

class AudioResource
{
public:
    enum Format : int32_t
    {
        None = -1,
        Wave = 0,
        Aiff = 1, // and AIFC
        Spcmi = 2,
    };

    // Loads at once; a null id loads nothing.
    explicit AudioResource(const char* id);
    // Releases the id only: the buffer belongs to whoever takes it.
    virtual ~AudioResource();

    AudioResource(const AudioResource&) = delete;
    AudioResource& operator=(const AudioResource&) = delete;

    char* id;
    BufferAudio* buffer; // null unless loaded
    bool loaded;
    int32_t format; // the kind of file read
private:
    bool load();
    bool readWith(const char* path, AUDIOReader* reader, int32_t kind);
    bool readSpcmi(const char* path);
    bool findBundleResource(const char* name);
};

// The samples of id read now, the caller's to keep: a file looked for in folders
// (host/files.h), or a sound among the bundle's resources for a "::" name; null when
// they cannot be read (the reader has said why).
BufferAudio* readSound(const char* id, const PatchFolders& folders);

// Loads of one module never overlap: they share its two readers and its sound cache.
// Every load takes this lock itself; a caller that changes a loaded sound that other
// loads may hand out (a sustain loop made on a cached sound) holds it around both.
std::recursive_mutex& moduleLoadLock();
