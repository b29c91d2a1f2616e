// Rules the shruti generator follows exactly as the tampura generator does: sound
// file selection and loading, the tuning groups, the quality folding.
#pragma once

#include <cstdint>

#include "tampura/TampuraSoundFile.h"
#include "tampura/TampuraString.h"
#include "toolkit/PtrList.h"
#include "toolkit/TuningGroup.h"

// Loads file's samples unless a load was tried since it was made or released; posts
// the not-found message when the load fails. True when the file has samples.
bool loadSoundFile(TampuraSoundFile* file);

// Selects the file named fileName for string: found in files by name or made at
// their front, counted, given to the string's setSoundFile; the file the string
// held before is released when no selection holds it any more.
bool selectSoundFile(PtrList<TampuraSoundFile>& files, TampuraString& string, const char* fileName);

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
