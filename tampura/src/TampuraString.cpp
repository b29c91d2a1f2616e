#include "tampura/TampuraString.h"

#include <cmath>
#include <cstring>

#include "tampura/TampuraSoundFile.h"
#include "toolkit/AudioResource.h"
#include "toolkit/AudioResourceCache.h"
#include "toolkit/BufferAudio.h"

TampuraString::TampuraString() : on(false), level(0.5f), ratio(1.0f), name{}, renderLock(nullptr) {}

TampuraString::~TampuraString() = default;

void TampuraString::tuningChanged(float r)
{
    ratio = r;
    applyPitch();
}

void TampuraString::applyPitch()
{
    const double exponent =
        (static_cast<double>(tuning.semitones) + static_cast<double>(tuning.cents) * 0.01 +
         static_cast<double>(tuning.tenths) * 0.001) *
        0.08333333333333333;
    const float own = static_cast<float>(std::pow(2.0, exponent));
    player.ratio = static_cast<double>(ratio * own);
}

void TampuraString::setName(const char* text)
{
    if (text == nullptr)
        text = "";
    selectedName_ = text;
    strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = '\0';
}

void TampuraString::swapSound(BufferAudio* buffer, bool keepLoop)
{
    std::unique_lock<std::mutex> guard;
    if (renderLock != nullptr)
        guard = std::unique_lock<std::mutex>(*renderLock);
    player.buffer = buffer;
    const long n = buffer != nullptr && buffer->loaded ? buffer->frames : 0;
    player.setRegionEnd(n);
    player.setRegionStart(0);
    if (!keepLoop)
        player.loop = false;
}

bool TampuraString::setSoundFile(TampuraSoundFile* file)
{
    if (file == nullptr)
    {
        swapSound(nullptr, true);
        setName(nullptr);
        return false;
    }
    setName(file->name);
    file->load();
    swapSound(file->buffer, false);
    return file->buffer != nullptr;
}

bool TampuraString::setAudioResource(const char* id)
{
    setName(id);
    if (name[0] == '\0')
    {
        swapSound(nullptr, true);
        return false;
    }
    AudioResource* resource = AudioResourceCache::get(id);
    // A resource that could not be made counts as a failed load.
    const bool loaded = resource != nullptr && resource->loaded;
    swapSound(loaded ? resource->buffer : nullptr, false);
    return loaded;
}
