#include "tampura/TampuraSoundFile.h"

#include "host/console.h"
#include "toolkit/AudioResource.h"
#include "toolkit/BufferAudio.h"

TampuraSoundFile::TampuraSoundFile(const char* name)
    : NamedObj(name), buffer(nullptr), loadTried(false), refCount(0)
{
}

TampuraSoundFile::~TampuraSoundFile()
{
    delete buffer;
}

bool TampuraSoundFile::load()
{
    if (!loadTried)
    {
        if (name != nullptr && name[0] != '\0')
        {
            AudioResource resource(name);
            if (resource.loaded)
                buffer = resource.buffer;
            else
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
