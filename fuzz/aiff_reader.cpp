// Any bytes as an AIFF or AIFC sound file, read by the module's reader as a string's
// sound is.
#include <cstddef>
#include <cstdint>

#include "support/Console.h"
#include "support/MemoryFile.h"
#include "support/SoundCheck.h"
#include "toolkit/AIFFReader_File.h"
#include "toolkit/BufferAudio.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::MemoryFile file;
    file.write(data, size);
    BufferAudio b("fuzz", file.path());
    const bool ok = AIFFReader_File::moduleReader().open(file.path(), &b);
    fuzzsupport::checkLoad(ok, b);
    fuzzsupport::clearConsole();
    return 0;
}
