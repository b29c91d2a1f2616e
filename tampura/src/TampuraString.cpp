#include "tampura/TampuraString.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "tampura/TampuraSoundFile.h"
#include "toolkit/AudioResource.h"
#include "toolkit/AudioResourceCache.h"
#include "toolkit/BufferAudio.h"

TampuraString::TampuraString()
    : on(false), level(0.5f), ratio(1.0f), name{}, file_(nullptr), chosen_(nullptr),
      handsOver_(false)
{
}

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
    strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = '\0';
}

bool TampuraString::setSoundFile(TampuraSoundFile* file)
{
    const SoundChange change = fileChange(file);
    choose(change);
    return change.buffer != nullptr;
}

bool TampuraString::setAudioResource(const char* id)
{
    const SoundChange change = resourceChange(id);
    choose(change);
    return change.buffer != nullptr;
}

TampuraString::SoundChange TampuraString::fileChange(TampuraSoundFile* file)
{
    SoundChange change;
    file_ = file;
    if (file == nullptr)
    {
        setName(nullptr);
        change.clearLoop = false;
        return change;
    }
    setName(file->name);
    file->load();
    change.buffer = file->buffer;
    change.frames = change.buffer != nullptr ? change.buffer->frames : 0;
    return change;
}

TampuraString::SoundChange TampuraString::resourceChange(const char* id)
{
    SoundChange change;
    setName(id);
    if (name[0] == '\0')
    {
        change.clearLoop = false;
        return change;
    }
    // A resource that could not be made counts as a failed load.
    AudioResource* resource = AudioResourceCache::get(id);
    if (resource != nullptr && resource->loaded)
    {
        change.buffer = resource->buffer;
        change.frames = change.buffer->frames;
    }
    return change;
}

void TampuraString::choose(const SoundChange& change)
{
    chosen_ = change.buffer;
    if (handsOver_)
        pending_.change([&change](SoundChange& c) { c = change; });
    else
        apply(change);
}

void TampuraString::takeSound()
{
    if (const SoundChange* change = pending_.takeNew())
        apply(*change);
}

void TampuraString::apply(const SoundChange& change)
{
    player.buffer = change.buffer;
    fitRegion(change.frames);
    if (change.clearLoop)
        player.loop = false;
    if (change.sustain)
    {
        const long start = player.regionStart;
        player.trigger(start > 0 ? start : 0);
        player.loop = true;
        player.loopCount = INT32_MAX;
    }
}

void TampuraString::fitRegion(int32_t frames)
{
    // A sustain loop may have dropped the sound's tail since it was chosen: the
    // position wraps on the whole sound first, as the region end is set from it, and
    // then on what is left, as the player's region check pulls the end back.
    const BufferAudio* b = player.buffer;
    if (b != nullptr && frames > b->frames && player.position >= frames)
        player.position = static_cast<double>(static_cast<int32_t>(player.position) % frames);
    player.setRegionEnd(frames);
    player.setRegionStart(0);
}
