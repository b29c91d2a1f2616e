#include "toolkit/QualityRules.h"

int32_t foldQuality(long q)
{
    return q == 1 ? 1 : q == 2 ? 2 : 0;
}
