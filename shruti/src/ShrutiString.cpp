#include "shruti/ShrutiString.h"

#include <cstring>
#include <mutex>

#include "shruti/SustainLoop.h"
#include "tampura/TampuraSoundFile.h"
#include "toolkit/AudioResource.h"

namespace
{

bool isBundleName(const char* name)
{
    return name != nullptr && std::strncmp(name, "::", 2) == 0;
}

} // namespace

bool ShrutiString::setAudioResource(const char* id)
{
    return chooseLoop(resourceChange(id), true);
}

bool ShrutiString::setSoundFile(TampuraSoundFile* file)
{
    const bool crossFade = file != nullptr && !isBundleName(file->name);
    return chooseLoop(fileChange(file), crossFade, file != nullptr ? file->sustain : -1);
}

int8_t ShrutiString::prepareLoop(BufferAudio* samples, const char* name)
{
    if (samples == nullptr || isBundleName(name))
        return -1;
    std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
    return ::makeSustainLoop(samples) ? 1 : 0;
}

bool ShrutiString::makeSustainLoop()
{
    std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
    return ::makeSustainLoop(chosenSound());
}

bool ShrutiString::chooseLoop(SoundChange change, bool crossFade, int8_t made)
{
    if (change.buffer != nullptr && !crossFade)
        change.sustain = true;
    else if (change.buffer != nullptr && made >= 0)
        change.sustain = made == 1;
    else if (change.buffer != nullptr)
    {
        // The sound may be shared with the module's other strings: it is looped once,
        // under the load lock, while no player yet plays it. The region is still
        // fitted to the frames it had when chosen; the player's next render pulls the
        // end back to the loop.
        std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
        change.sustain = ::makeSustainLoop(change.buffer);
    }
    choose(change);
    return change.sustain;
}
