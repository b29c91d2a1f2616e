#include "toolkit/AIFFReader_File.h"

AIFFReader_File& AIFFReader_File::moduleReader()
{
    // Reachable from this static for the life of the module; never destroyed.
    static AIFFReader_File* const reader = new AIFFReader_File();
    return *reader;
}

namespace
{
// Makes the module's reader during static initialisation, before the host calls main.
[[maybe_unused]] AIFFReader_File& moduleAIFFReader = AIFFReader_File::moduleReader();
} // namespace
