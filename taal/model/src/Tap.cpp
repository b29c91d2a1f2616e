#include "taal/Tap.h"

#include "Texts.h"
#include "toolkit/AudioResource.h"
#include "toolkit/BufferAudio.h"

Tap::Tap(const char* name, const char* soundFile, const char* instrument, float p)
    : NamedObj(name != nullptr ? name : ""), soundFile(copyText(soundFile)),
      instrument(copyText(instrument)), p(p), sound(nullptr), loaded(0), useCount(0)
{
}

Tap::~Tap()
{
    freeText(soundFile);
    delete sound;
    sound = nullptr;
    freeText(instrument);
}

void Tap::ensureLoaded()
{
    if (loaded == 0)
        take(readSound(PatchFolders()));
}

BufferAudio* Tap::readSound(const PatchFolders& folders) const
{
    return soundFile[0] != '\0' ? ::readSound(soundFile, folders) : nullptr;
}

void Tap::take(BufferAudio* taken)
{
    delete sound;
    sound = taken;
    loaded = 1;
}

void Tap::unload()
{
    delete sound;
    sound = nullptr;
    loaded = 0;
}
