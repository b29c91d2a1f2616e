#include "tampura/DroneRules.h"

#include <cstdint>
#include <cstring>

#include "toolkit/SharedSounds.h"

namespace
{

// Names compare as texts; a missing name is the empty text.
bool sameName(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// The file of that name holding samples (the newest, at the front), or the one holding
// these very samples; null when there is none.
TampuraSoundFile* findLoaded(SoundFileList& files, const char* fileName,
                             const BufferAudio* samples = nullptr)
{
    for (auto* node = files.first(); node != nullptr; node = node->next)
    {
        TampuraSoundFile* f = node->item;
        if (f != nullptr && f->buffer != nullptr && sameName(f->name, fileName) &&
            (samples == nullptr || f->buffer == samples))
            return f;
    }
    return nullptr;
}

bool listed(SoundFileList& files, const TampuraSoundFile* file)
{
    for (auto* node = files.first(); node != nullptr; node = node->next)
        if (node->item == file)
            return true;
    return false;
}

} // namespace

bool selectSoundFile(SoundFileList& files, TampuraString& s, const char* fileName,
                     const PatchFolders& folders, RetiredSounds& retired)
{
    const TampuraSoundFile* held = loadedSoundFile(files, fileName);
    BufferAudio* samples = TampuraSoundFile::take(fileName, folders, held ? held->buffer : nullptr);
    return takeSoundFile(files, s, fileName, samples, retired);
}

const TampuraSoundFile* loadedSoundFile(SoundFileList& files, const char* fileName)
{
    return findLoaded(files, fileName);
}

bool takeSoundFile(SoundFileList& files, TampuraString& s, const char* fileName,
                   BufferAudio* samples, RetiredSounds& retired, int8_t sustain)
{
    // A file of these samples is shared; samples read afresh, or none, make a file of
    // their own: a load that failed is tried again at the next selection, and a file
    // written again reaches the strings that name it from now on, while the others
    // keep the copy they play.
    TampuraSoundFile* file = samples != nullptr ? findLoaded(files, fileName, samples) : nullptr;
    if (file != nullptr)
        SharedSounds::giveBack(samples); // held by the file already
    else
    {
        file = new TampuraSoundFile(fileName, samples);
        file->sustain = sustain;
        files.prepend(file);
    }
    // Raised before the old count is lowered: selecting the current file again
    // releases nothing.
    ++file->refCount;

    TampuraSoundFile* old = s.soundFile();
    bool releaseOld = false;
    if (old != nullptr && listed(files, old))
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
