#include "tampura/TampuraSoundFile.h"

#include "toolkit/BufferAudio.h"

TampuraSoundFile::TampuraSoundFile(const char* name)
    : NamedObj(name), buffer(nullptr), loadTried(false), refCount(0)
{
}

TampuraSoundFile::~TampuraSoundFile()
{
    delete buffer;
}

void TampuraSoundFile::release()
{
    loadTried = false;
    delete buffer;
    buffer = nullptr;
}
