// One input as a sound file: the bytes land in a file in memory, the target's loader
// reads them into a fresh sound, and the load must keep its promises (SoundCheck.h).
#pragma once

#include <cstddef>
#include <cstdint>

class BufferAudio;

namespace fuzzsupport
{

using SoundLoader = bool (*)(const char* path, BufferAudio* b);

void fuzzSoundFile(const uint8_t* data, std::size_t size, SoundLoader load);

} // namespace fuzzsupport
