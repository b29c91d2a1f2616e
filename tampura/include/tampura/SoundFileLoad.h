// The load of a string's sound file: read on the module's loader, taken by the string on
// the message side (Loads).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/files.h"
#include "toolkit/Loads.h"

class BufferAudio;

class SoundFileLoad : public Load
{
public:
    // What a generator makes of samples it reads, on the loader (a shruti box's sustain
    // loop): 1 made, 0 refused, -1 nothing to make.
    using Prepare = int8_t (*)(BufferAudio* samples, const char* name);
    // The string takes what was read: samples, a hold or null for a failed load.
    using Take =
        std::function<void(const std::string& name, BufferAudio* samples, int8_t prepared)>;

    // keep: the generator's copy of name, which stays current if its file has gone.
    SoundFileLoad(std::string name, PatchFolders folders, const BufferAudio* keep, Prepare prepare,
                  Take take);
    // Gives back samples that no string took.
    ~SoundFileLoad() override;

    void run() override;
    void finish() override;

private:
    const std::string name_;
    const PatchFolders folders_;
    const BufferAudio* const keep_;
    const Prepare prepare_;
    const Take take_;
    BufferAudio* samples_ = nullptr;
    int8_t prepared_ = -1;
};
