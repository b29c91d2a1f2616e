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
    if (loaded != 0)
        return;
    if (soundFile[0] != '\0')
    {
        AudioResource resource(soundFile);
        if (resource.loaded)
            sound = resource.buffer;
    }
    loaded = 1;
}

void Tap::unload()
{
    delete sound;
    sound = nullptr;
    loaded = 0;
}
