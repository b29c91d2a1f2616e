// The letter-pair encoding of bytes: two letters 'A' to 'P' per byte, high nibble first.
#pragma once

// A new buffer (freed with free()) of length / 2 bytes and a NUL, the byte count in
// *outLength; an odd or negative length is reported and gives null and 0.
char* decodeFromAlpha(const unsigned char* text, int length, int* outLength);
