#include "shruti/ShrutiString.h"

#include <climits>
#include <cstring>
#include <mutex>

#include "shruti/SustainLoop.h"
#include "tampura/TampuraSoundFile.h"
#include "toolkit/AudioResource.h"
#include "toolkit/AudioResourceCache.h"
#include "toolkit/BufferAudio.h"

namespace
{

bool isBundleName(const char* name)
{
    return name != nullptr && std::strncmp(name, "::", 2) == 0;
}

} // namespace

bool ShrutiString::setAudioResource(const char* id)
{
    // The cross-fade is made before any player of this module points at the buffer,
    // so the audio thread never reads samples that are being rewritten.
    bool looped = true;
    BufferAudio* faded = nullptr;
    int32_t keep = 0;
    if (id != nullptr && id[0] != '\0')
    {
        std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
        AudioResource* resource = AudioResourceCache::get(id);
        if (resource != nullptr && resource->loaded)
        {
            looped = fadeSustainLoop(resource->buffer, keep);
            faded = resource->buffer;
        }
    }
    if (!TampuraString::setAudioResource(id) || !looped)
        return false;
    resetPlayState(faded, keep);
    return true;
}

bool ShrutiString::setSoundFile(TampuraSoundFile* file)
{
    bool looped = true;
    BufferAudio* faded = nullptr;
    int32_t keep = 0;
    if (file != nullptr)
    {
        file->load();
        if (file->buffer != nullptr && !isBundleName(file->name))
        {
            std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
            looped = fadeSustainLoop(file->buffer, keep);
            faded = file->buffer;
        }
    }
    if (!TampuraString::setSoundFile(file) || !looped)
        return false;
    resetPlayState(faded, keep);
    return true;
}

bool ShrutiString::makeSustainLoop()
{
    return ::makeSustainLoop(player.buffer);
}

void ShrutiString::resetPlayState(BufferAudio* faded, int32_t keep)
{
    // Under the render lock, so that the shortened sound, the restart request and
    // its position arrive together.
    std::unique_lock<std::mutex> guard;
    if (renderLock != nullptr)
        guard = std::unique_lock<std::mutex>(*renderLock);
    // The player's region was fitted to the whole sound; its next render pulls the
    // end back to the loop.
    if (faded != nullptr && keep != faded->frames)
        dropSustainTail(faded, keep);
    const long start = player.regionStart;
    player.trigger(start > 0 ? start : 0);
    player.loop = true;
    player.loopCount = INT32_MAX;
}
