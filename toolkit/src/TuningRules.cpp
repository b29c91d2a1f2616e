#include "toolkit/TuningRules.h"

#include <cstdint>

#include "host/console.h"

namespace
{

int16_t saturated16(long sum)
{
    return static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
}

} // namespace

bool tuningWithinRange(const char* object, const char* message, long value)
{
    if (value >= INT16_MIN && value <= INT16_MAX)
        return true;
    error("%s: %s: tuning %ld is outside -32768 to 32767", object, message, value);
    return false;
}

void setPartSemitones(TuningGroup& part, long value, const TuningGroup& main,
                      const TuningGroup& global, TuningGroup& total)
{
    part.setSemitones(static_cast<int16_t>(value));
    total.setSemitones(saturated16(main.semitones + global.semitones));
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
    total.setTenths(saturated16(main.tenths + global.tenths));
}
