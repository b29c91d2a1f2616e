#include "tampura/TampuraSoundFile.h"

#include "host/console.h"
#include "toolkit/SharedSounds.h"

TampuraSoundFile::TampuraSoundFile(const char* name)
    : NamedObj(name), buffer(nullptr), loadTried(false), refCount(0)
{
}

TampuraSoundFile::TampuraSoundFile(const char* name, BufferAudio* samples)
    : NamedObj(name), buffer(samples), loadTried(true), refCount(0)
{
}

TampuraSoundFile::~TampuraSoundFile()
{
    SharedSounds::giveBack(buffer);
}

BufferAudio* TampuraSoundFile::take(const char* name, const PatchFolders& folders,
                                    const BufferAudio* keep)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    BufferAudio* samples = SharedSounds::take(name, folders, keep);
    if (samples == nullptr)
        error("TampuraSoundFile resource \"%s\" not found", name);
    return samples;
}

bool TampuraSoundFile::load()
{
    if (!loadTried)
    {
        buffer = take(name, patch_folders());
        loadTried = true;
    }
    return buffer != nullptr;
}

BufferAudio* TampuraSoundFile::release()
{
    loadTried = false;
    BufferAudio* samples = buffer;
    buffer = nullptr;
    return samples;
}
