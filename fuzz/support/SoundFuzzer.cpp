#include "SoundFuzzer.h"

#include "Console.h"
#include "MemoryFile.h"
#include "SoundCheck.h"
#include "toolkit/BufferAudio.h"

namespace fuzzsupport
{

void fuzzSoundFile(const uint8_t* data, std::size_t size, SoundLoader load)
{
    static MemoryFile* const file = []
    {
        quietConsole();
        return new MemoryFile();
    }();
    file->write(data, size);
    BufferAudio b(file->path(), file->path());
    checkLoad(load(file->path(), &b), b);
    clearConsole();
}

} // namespace fuzzsupport
