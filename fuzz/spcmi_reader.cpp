// Any bytes as an SPCMI sound file, read by a reader of its own as every load is.
#include "support/SoundFuzzer.h"
#include "toolkit/SPCMIReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::fuzzSoundFile(data, size,
                               [](const char* path, BufferAudio* b)
                               {
                                   SPCMIReader reader(path);
                                   return reader.read(b);
                               });
    return 0;
}
