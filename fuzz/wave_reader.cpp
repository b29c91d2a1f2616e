// Any bytes as a WAVE sound file, read by the module's reader as a string's sound is.
#include "support/SoundFuzzer.h"
#include "toolkit/WAVEReader_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::fuzzSoundFile(data, size,
                               [](const char* path, BufferAudio* b)
                               { return WAVEReader_File::moduleReader().open(path, b); });
    return 0;
}
