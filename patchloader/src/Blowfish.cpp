#include "patchloader/Blowfish.h"

#include <cstring>

#include "structtext/_strd.h"
#include "structtext/strutil.h"

namespace
{

constexpr std::size_t kBlock = BLOWFISH_BLOCK_SIZE;
constexpr std::size_t kShortestKey = 8;
constexpr std::size_t kLongestKey = 56;

bool usable(const _strd* data, const char* key, std::size_t& keyLength)
{
    if (data == nullptr || key == nullptr || data->length < static_cast<int>(kBlock))
        return false;
    keyLength = std::strlen(key);
    return keyLength >= kShortestKey && keyLength <= kLongestKey;
}

} // namespace

BlowfishContext::BlowfishContext(const unsigned char* key, std::size_t length)
{
    // A weak key (one that repeats an S-box entry) is still a key of the cipher: the
    // schedule is complete whatever nettle says of it.
    blowfish_set_key(&schedule, length, key);
}

BlowfishContext::~BlowfishContext()
{
    secureZero(&schedule, sizeof schedule);
}

void blowfishEncipherBlock(const unsigned char in[8], unsigned char out[8],
                           const BlowfishContext& context)
{
    blowfish_encrypt(&context.schedule, kBlock, out, in);
}

void blowfishDecipherBlock(const unsigned char in[8], unsigned char out[8],
                           const BlowfishContext& context)
{
    blowfish_decrypt(&context.schedule, kBlock, out, in);
}

bool blowfishDecipher(_strd* data, const char* key)
{
    std::size_t keyLength;
    if (!usable(data, key, keyLength))
        return false;
    const BlowfishContext context(reinterpret_cast<const unsigned char*>(key), keyLength);
    const std::size_t n = static_cast<std::size_t>(data->length);
    unsigned char* bytes = data->bytes;
    // The tail block overlaps the last whole block unless the length is a multiple of
    // 8; then that block is deciphered twice.
    blowfishDecipherBlock(bytes + n - kBlock, bytes + n - kBlock, context);
    for (std::size_t i = 0; i + kBlock <= n; i += kBlock)
        blowfishDecipherBlock(bytes + i, bytes + i, context);
    return true;
}

bool blowfishEncipher(_strd* data, const char* key)
{
    std::size_t keyLength;
    if (!usable(data, key, keyLength))
        return false;
    const BlowfishContext context(reinterpret_cast<const unsigned char*>(key), keyLength);
    const std::size_t n = static_cast<std::size_t>(data->length);
    unsigned char* bytes = data->bytes;
    for (std::size_t i = 0; i + kBlock <= n; i += kBlock)
        blowfishEncipherBlock(bytes + i, bytes + i, context);
    blowfishEncipherBlock(bytes + n - kBlock, bytes + n - kBlock, context);
    return true;
}
