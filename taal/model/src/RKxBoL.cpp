#include "taal/RKxBoL.h"

RKxBoL::RKxBoL(const char* name, int tapCount)
    : NamedObj(name != nullptr ? name : ""), taps(new Tap*[tapCount > 0 ? tapCount : 0]()),
      gains(new float[tapCount > 0 ? tapCount : 0]), tapCount(tapCount > 0 ? tapCount : 0),
      instrument(tapCount)
{
    for (int k = 0; k < this->tapCount; ++k)
        gains[k] = 1.0f;
}

RKxBoL::~RKxBoL()
{
    delete[] taps;
    taps = nullptr;
    delete[] gains;
    gains = nullptr;
}
