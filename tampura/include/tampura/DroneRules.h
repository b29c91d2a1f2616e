// The rules every drone generator follows over its strings: choosing a string's
// sound from the generator's shared files, and each string's own tuning offset.
#pragma once

#include "tampura/RetiredSounds.h"
#include "tampura/TampuraSoundFile.h"
#include "tampura/TampuraString.h"
#include "toolkit/PtrList.h"
#include "toolkit/TuningGroup.h"

using SoundFileList = PtrList<TampuraSoundFile>;

// Selects the file named fileName for string: its samples taken (TampuraSoundFile::
// take, in folders), then as takeSoundFile.
bool selectSoundFile(SoundFileList& files, TampuraString& string, const char* fileName,
                     const PatchFolders& folders, RetiredSounds& retired);
// The string takes samples (a hold, or null for a load that failed) for fileName:
// the file of files that holds them, or a new one at their front (its sustain as
// given), counted and given to the string's setSoundFile; the file the string held
// before is released when no selection holds it any more, its samples retired.
// Whether the string has samples.
bool takeSoundFile(SoundFileList& files, TampuraString& string, const char* fileName,
                   BufferAudio* samples, RetiredSounds& retired, int8_t sustain = -1);
// The file of that name holding samples, the newest; null when there is none.
const TampuraSoundFile* loadedSoundFile(SoundFileList& files, const char* fileName);

// A string's own offset: the group rule, then the string's pitch rule.
void setOwnSemitones(TampuraString& string, long value);
void setOwnCents(TampuraString& string, long value); // the low 16 bits
void setOwnTenths(TampuraString& string, long value);
long ownSemitones(const TampuraString& string);
long ownCents(const TampuraString& string); // truncated toward zero
long ownTenths(const TampuraString& string);
