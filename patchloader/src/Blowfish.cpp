#include "patchloader/Blowfish.h"

#include <cstring>

#include "structtext/_strd.h"
#include "structtext/strutil.h"

namespace
{

constexpr std::size_t kBlock = BLOWFISH_BLOCK_SIZE;
constexpr std::size_t kShortestKey = 8;
constexpr std::size_t kLongestKey = 56;

enum class Direction
{
    Decipher,
    Encipher
};

// Deciphering takes the last 8 bytes first, then every whole block from the start;
// enciphering undoes it. Unless the length is a multiple of 8 the tail block overlaps
// the last whole one; when it is, that block is deciphered twice.
bool inBlockOrder(_strd* data, const char* key, Direction direction)
{
    if (data == nullptr || key == nullptr || data->length < static_cast<int>(kBlock))
        return false;
    const std::size_t keyLength = std::strlen(key);
    if (keyLength < kShortestKey || keyLength > kLongestKey)
        return false;
    const BlowfishContext context(reinterpret_cast<const unsigned char*>(key), keyLength);
    auto step = [&](unsigned char* block)
    {
        if (direction == Direction::Decipher)
            blowfishDecipherBlock(block, block, context);
        else
            blowfishEncipherBlock(block, block, context);
    };
    const std::size_t n = static_cast<std::size_t>(data->length);
    unsigned char* tail = data->bytes + n - kBlock;
    if (direction == Direction::Decipher)
        step(tail);
    for (std::size_t i = 0; i + kBlock <= n; i += kBlock)
        step(data->bytes + i);
    if (direction == Direction::Encipher)
        step(tail);
    return true;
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
    return inBlockOrder(data, key, Direction::Decipher);
}

bool blowfishEncipher(_strd* data, const char* key)
{
    return inBlockOrder(data, key, Direction::Encipher);
}
