#include "toolkit/TuningRules.h"

#include <cstdint>

void setPartSemitones(TuningGroup& part, long value, const TuningGroup& main,
                      const TuningGroup& global, TuningGroup& total)
{
    part.setSemitones(static_cast<int16_t>(value));
    total.setSemitones(static_cast<int16_t>(main.semitones + global.semitones));
}

void setPartCents(TuningGroup& part, long value, const TuningGroup& main, const TuningGroup& global,
                  TuningGroup& total)
{
    part.setCents(static_cast<float>(value));
    total.setCents(main.cents + global.cents);
}

void setPartTenths(TuningGroup& part, long value, const TuningGroup& main,
                   const TuningGroup& global, TuningGroup& total)
{
    part.setTenths(static_cast<int16_t>(value));
    total.setTenths(static_cast<int16_t>(main.tenths + global.tenths));
}
