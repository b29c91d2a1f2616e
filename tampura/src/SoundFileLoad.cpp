#include "tampura/SoundFileLoad.h"

#include <utility>

#include "tampura/TampuraSoundFile.h"
#include "toolkit/SharedSounds.h"

SoundFileLoad::SoundFileLoad(std::string name, PatchFolders folders, const BufferAudio* keep,
                             Prepare prepare, Take take)
    : name_(std::move(name)), folders_(std::move(folders)), keep_(keep), prepare_(prepare),
      take_(std::move(take))
{
}

SoundFileLoad::~SoundFileLoad()
{
    SharedSounds::giveBack(samples_);
}

void SoundFileLoad::run()
{
    samples_ = TampuraSoundFile::take(name_.c_str(), folders_, keep_);
    if (samples_ != nullptr && prepare_ != nullptr)
        prepared_ = prepare_(samples_, name_.c_str());
}

void SoundFileLoad::finish()
{
    BufferAudio* samples = samples_;
    samples_ = nullptr;
    take_(name_, samples, prepared_);
}
