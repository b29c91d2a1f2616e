// The Blowfish block cipher (the published one, from nettle) and the block order in
// which stored payloads and object arguments are enciphered.
#pragma once

#include <nettle/blowfish.h>

#include <cstddef>

class _strd;

// A key schedule: P-array and S-boxes, wiped when it goes.
class BlowfishContext
{
public:
    // Key bytes are taken as unsigned; any length the cipher allows (1 to 56 bytes).
    BlowfishContext(const unsigned char* key, std::size_t length);
    ~BlowfishContext();

    BlowfishContext(const BlowfishContext&) = delete;
    BlowfishContext& operator=(const BlowfishContext&) = delete;

    blowfish_ctx schedule;
};

// One 8-byte block, its halves big-endian; in and out may be the same bytes.
void blowfishEncipherBlock(const unsigned char in[8], unsigned char out[8],
                           const BlowfishContext& context);
void blowfishDecipherBlock(const unsigned char in[8], unsigned char out[8],
                           const BlowfishContext& context);

// Deciphers data in place with the key text (its bytes up to the NUL): first the last
// 8 bytes, then every whole block from the start. False, with data untouched, when
// data is shorter than 8 bytes or the key is not 8 to 56 characters.
bool blowfishDecipher(_strd* data, const char* key);
// The inverse, for writers of stores and arguments: every whole block, then the last
// 8 bytes once more.
bool blowfishEncipher(_strd* data, const char* key);
