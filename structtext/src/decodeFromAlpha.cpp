#include "structtext/decodeFromAlpha.h"

#include <cstdlib>

#include "host/console.h"

char* decodeFromAlpha(const unsigned char* text, int length, int* outLength)
{
    if (length < 0 || length % 2 != 0)
    {
        *outLength = 0;
        error("Bad length for decoding:%d", length);
        return nullptr;
    }
    const int n = length / 2;
    char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (bytes == nullptr)
    {
        *outLength = 0;
        return nullptr;
    }
    *outLength = n;
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((text[2 * i] - 'A') * 16 + (text[2 * i + 1] - 'A'));
    bytes[n] = '\0';
    return bytes;
}
