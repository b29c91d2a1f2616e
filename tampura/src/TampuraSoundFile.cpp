#include "tampura/TampuraSoundFile.h"

#include "host/console.h"
#include "toolkit/SharedSounds.h"

TampuraSoundFile::TampuraSoundFile(const char* name)
    : NamedObj(name), buffer(nullptr), loadTried(false), refCount(0)
{
}

TampuraSoundFile::~TampuraSoundFile()
{
    SharedSounds::giveBack(buffer);
}

bool TampuraSoundFile::load()
{
    if (!loadTried)
    {
        if (name != nullptr && name[0] != '\0')
        {
            buffer = SharedSounds::take(name);
            if (buffer == nullptr)
                error("TampuraSoundFile resource \"%s\" not found", name);
        }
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
