// The store descriptor over the store compiled into the plug-in: a size byte, then
// size byte x 32768 bytes of records.
#include <algorithm>
#include <cstddef>

#include "patchloader/_grlist.h"

extern const unsigned char kTolvexboxStore[];
extern const std::size_t kTolvexboxStoreBytes;

_grlist* _grlistd()
{
    static _grlist store = []
    {
        if (kTolvexboxStoreBytes < 1)
            return _grlist{nullptr, 0};
        // Never more than the array holds, whatever its size byte says.
        const std::size_t size = std::min<std::size_t>(
            static_cast<std::size_t>(kTolvexboxStore[0]) * kStoreUnit, kTolvexboxStoreBytes - 1);
        return _grlist{kTolvexboxStore + 1, static_cast<std::int32_t>(size)};
    }();
    return &store;
}
