// The object arguments of tolvexbox: letter-pair coded, the key also enciphered.
#pragma once

#include <cstddef>

class _strd;

// Two letters 'A' to 'P' per byte, the first the high nibble: a new buffer (freed
// with free()) of length / 2 bytes and a NUL, the count in *outLength. An odd length
// gives the empty text and 0, silently. Other letters are not refused: their
// arithmetic is kept to a byte.
char* decodeArgument(const char* text, int length, int* outLength);

// The bytes of a whole argument text, decoded; the caller wipes and deletes them.
_strd* decodedArgument(const char* argText);
// The argument's bytes, decoded and deciphered with the build's argument key; the
// caller wipes and deletes them.
_strd* decipherArgument(const char* argText);

// Writes the build's argument key ("%07X" of its number, then its character) into
// buffer, which the caller wipes after use.
void argumentKey(char* buffer, std::size_t size);
