// The rule of a generator's two tuning groups, main and global, and their total.
#pragma once

#include "toolkit/TuningGroup.h"

// What a tuning message may set a component to: a 16-bit whole number, -32768 to
// 32767. Any other gives "OBJECT: MESSAGE: tuning V is outside -32768 to 32767"; the
// caller keeps the old value.
bool tuningWithinRange(const char* object, const char* message, long value);

// Sets one component of part (the main or the global group), then the same
// component of total to main + global, each by the group rule; a sum beyond 16 bits
// is held at its end rather than wrapped round.
void setPartSemitones(TuningGroup& part, long value, const TuningGroup& main,
                      const TuningGroup& global, TuningGroup& total);
void setPartCents(TuningGroup& part, long value, const TuningGroup& main, const TuningGroup& global,
                  TuningGroup& total);
void setPartTenths(TuningGroup& part, long value, const TuningGroup& main,
                   const TuningGroup& global, TuningGroup& total);
