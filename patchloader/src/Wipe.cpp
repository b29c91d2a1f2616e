#include "patchloader/Wipe.h"

#include <cstdlib>

#include "structtext/_strd.h"
#include "structtext/strutil.h"

void wipeAndDelete(_strd* s)
{
    if (s == nullptr)
        return;
    secureZero(s->bytes, static_cast<std::size_t>(s->length));
    delete s;
}

void wipeAndFree(void* p, std::size_t n)
{
    secureZero(p, n);
    std::free(p);
}
