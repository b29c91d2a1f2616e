// The rules every drone generator follows over its strings: choosing a string's
// sound from the generator's shared files, the tuning groups, the quality folding.
#pragma once

#include <cstdint>

#include "tampura/RetiredSounds.h"
#include "tampura/TampuraSoundFile.h"
#include "tampura/TampuraString.h"
#include "toolkit/PtrList.h"
#include "toolkit/TuningGroup.h"

using SoundFileList = PtrList<TampuraSoundFile>;

// Selects the file named fileName for string: found in files by name or made at
// their front, counted, given to the string's setSoundFile; the file the string
// held before is released when no selection holds it any more, its samples retired.
bool selectSoundFile(SoundFileList& files, TampuraString& string, const char* fileName,
                     RetiredSounds& retired);

// Sets one component of part (the main or the global group), then the same
// component of total to main + global, each by the group rule.
void setPartSemitones(TuningGroup& part, long value, const TuningGroup& main,
                      const TuningGroup& global, TuningGroup& total);
void setPartCents(TuningGroup& part, long value, const TuningGroup& main, const TuningGroup& global,
                  TuningGroup& total);
void setPartTenths(TuningGroup& part, long value, const TuningGroup& main,
                   const TuningGroup& global, TuningGroup& total);

// A string's own offset: the group rule, then the string's pitch rule.
void setOwnSemitones(TampuraString& string, long value);
void setOwnCents(TampuraString& string, long value); // the low 16 bits
void setOwnTenths(TampuraString& string, long value);
long ownSemitones(const TampuraString& string);
long ownCents(const TampuraString& string); // truncated toward zero
long ownTenths(const TampuraString& string);

// 1 and 2 stand; anything else is 0.
int32_t foldQuality(long quality);
