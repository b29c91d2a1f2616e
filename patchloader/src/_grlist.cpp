#include "patchloader/_grlist.h"

#include <cstdio>
#include <cstring>

#include "patchloader/BuildKeys.h"
#include "patchloader/_strdz.h"

std::uint32_t readStoreLength(const unsigned char* word)
{
    const std::uint32_t stored = static_cast<std::uint32_t>(word[0]) << 24 |
                                 static_cast<std::uint32_t>(word[1]) << 16 |
                                 static_cast<std::uint32_t>(word[2]) << 8 | word[3];
    return stored ^ buildkeys::kStoreLengthMask;
}

void writeStoreLength(unsigned char* word, std::uint32_t length)
{
    const std::uint32_t stored = length ^ buildkeys::kStoreLengthMask;
    word[0] = static_cast<unsigned char>(stored >> 24);
    word[1] = static_cast<unsigned char>(stored >> 16);
    word[2] = static_cast<unsigned char>(stored >> 8);
    word[3] = static_cast<unsigned char>(stored);
}

_strdz* findResource(_grlist* store, const _strd& name, long offset)
{
    if (store == nullptr || store->data == nullptr || store->size < 4 || offset < 0)
        return nullptr;
    const unsigned char* data = store->data;
    // Offsets in 64 bits: lengths from a damaged store or a wrong mask may be anything.
    const std::uint64_t size = static_cast<std::uint64_t>(store->size);
    std::uint64_t at = static_cast<std::uint64_t>(offset);
    while (at + 4 <= size)
    {
        const std::uint64_t n = readStoreLength(data + at);
        if (n == 0)
            return nullptr;
        if (at + 12 + n > size)
            return nullptr;
        const std::uint32_t text = readStoreLength(data + at + 4 + n);
        const std::uint64_t payload = readStoreLength(data + at + 8 + n);
        const std::uint64_t next = at + 12 + n + payload;
        if (n == static_cast<std::uint64_t>(name.length) &&
            std::memcmp(data + at + 4, name.bytes, n) == 0)
            return next <= size ? new _strdz(data + at + 12 + n, static_cast<int>(payload),
                                             static_cast<std::int32_t>(text))
                                : nullptr;
        if (next + 4 > size)
        {
            std::printf("data buffer error %llu>%d\n", static_cast<unsigned long long>(next + 4),
                        store->size);
            std::fflush(stdout);
            return nullptr;
        }
        at = next;
    }
    return nullptr;
}
