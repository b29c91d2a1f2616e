// Any bytes as an SPCMI sound file, read as a string's or a stroke's sound is.
#include <cstddef>
#include <cstdint>

#include "support/Console.h"
#include "support/MemoryFile.h"
#include "support/SoundCheck.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/SPCMIReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::MemoryFile file;
    file.write(data, size);
    BufferAudio b(file.path(), file.path());
    SPCMIReader reader(file.path());
    const bool ok = reader.read(&b);
    fuzzsupport::checkLoad(ok, b);
    fuzzsupport::clearConsole();
    return 0;
}
