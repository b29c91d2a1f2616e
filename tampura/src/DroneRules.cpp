#include "tampura/DroneRules.h"

#include <cstdint>
#include <cstring>

namespace
{

// Names compare as texts; a missing name is the empty text.
bool sameName(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

TampuraSoundFile* findSoundFile(SoundFileList& files, const char* fileName)
{
    for (auto* node = files.first(); node != nullptr; node = node->next)
        if (node->item != nullptr && sameName(node->item->name, fileName))
            return node->item;
    return nullptr;
}

} // namespace

bool selectSoundFile(SoundFileList& files, TampuraString& s, const char* fileName,
                     RetiredSounds& retired)
{
    TampuraSoundFile* file = findSoundFile(files, fileName);
    if (file == nullptr)
    {
        file = new TampuraSoundFile(fileName);
        files.prepend(file);
    }
    // Raised before the old count is lowered: selecting the current file again
    // releases nothing.
    ++file->refCount;

    // The old file is found by the whole name the string took, not by its cut copy.
    TampuraSoundFile* old = findSoundFile(files, s.selectedName());
    bool releaseOld = false;
    if (old != nullptr)
    {
        --old->refCount;
        releaseOld = old->refCount == 0 && old->loadTried;
    }
    const bool loaded = s.setSoundFile(file);
    // Every string has been handed another sound: the old samples go once the audio
    // thread has taken the new ones up.
    // The file no string selects goes from the list too: otherwise every name a patch
    // ever sent would stay in it, and each selection would search them all.
    if (releaseOld)
    {
        retired.retire(old->release());
        files.remove(old);
        delete old;
    }
    return loaded;
}

void setOwnSemitones(TampuraString& s, long value)
{
    s.tuning.setSemitones(static_cast<int16_t>(value));
    s.applyPitch();
}

void setOwnCents(TampuraString& s, long value)
{
    s.tuning.setCents(static_cast<float>(static_cast<int16_t>(value)));
    s.applyPitch();
}

void setOwnTenths(TampuraString& s, long value)
{
    s.tuning.setTenths(static_cast<int16_t>(value));
    s.applyPitch();
}

long ownSemitones(const TampuraString& s)
{
    return s.tuning.semitones;
}

long ownCents(const TampuraString& s)
{
    // From 16 bits, so truncation stays in range.
    return static_cast<int16_t>(s.tuning.cents);
}

long ownTenths(const TampuraString& s)
{
    return s.tuning.tenths;
}
