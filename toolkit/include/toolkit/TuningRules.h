// The rule of a generator's two tuning groups, main and global, and their total.
#pragma once

#include "toolkit/TuningGroup.h"

// Sets one component of part (the main or the global group), then the same
// component of total to main + global, each by the group rule.
void setPartSemitones(TuningGroup& part, long value, const TuningGroup& main,
                      const TuningGroup& global, TuningGroup& total);
void setPartCents(TuningGroup& part, long value, const TuningGroup& main, const TuningGroup& global,
                  TuningGroup& total);
void setPartTenths(TuningGroup& part, long value, const TuningGroup& main,
                   const TuningGroup& global, TuningGroup& total);
