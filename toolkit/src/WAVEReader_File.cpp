#include "toolkit/WAVEReader_File.h"

WAVEReader_File& WAVEReader_File::moduleReader()
{
    // Reachable from this static for the life of the module; never destroyed.
    static WAVEReader_File* const reader = new WAVEReader_File();
    return *reader;
}

namespace
{
// Makes the module's reader during static initialisation, before the host calls main.
[[maybe_unused]] WAVEReader_File& moduleWAVEReader = WAVEReader_File::moduleReader();
} // namespace
