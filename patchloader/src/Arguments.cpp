#include "patchloader/Arguments.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "patchloader/Blowfish.h"
#include "patchloader/BuildKeys.h"
#include "patchloader/Wipe.h"
#include "structtext/_strd.h"
#include "structtext/strutil.h"

char* decodeArgument(const char* text, int length, int* outLength)
{
    const int n = length > 0 && length % 2 == 0 ? length / 2 : 0;
    char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    *outLength = 0;
    if (bytes == nullptr)
        return nullptr;
    const auto* letters = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < n; ++i)
    {
        const unsigned high = letters[2 * i] - 'A';
        const unsigned low = letters[2 * i + 1] - 'A';
        bytes[i] = static_cast<char>(static_cast<unsigned char>(high * 16 + low));
    }
    bytes[n] = '\0';
    *outLength = n;
    return bytes;
}

void argumentKey(char* buffer, std::size_t size)
{
    std::snprintf(buffer, size, "%07X%c", static_cast<unsigned>(buildkeys::kArgumentKeyConstant),
                  buildkeys::kArgumentKeyCharacter);
}

_strd* decodedArgument(const char* argText)
{
    // INT_MAX is odd: a text too long for an int decodes to nothing.
    const int length = static_cast<int>(std::min<std::size_t>(std::strlen(argText), INT_MAX));
    int n = 0;
    char* decoded = decodeArgument(argText, length, &n);
    if (decoded == nullptr)
        return nullptr;
    auto* data = new _strd(reinterpret_cast<const unsigned char*>(decoded), n);
    wipeAndFree(decoded, static_cast<std::size_t>(n) + 1);
    return data;
}

_strd* decipherArgument(const char* argText)
{
    _strd* data = decodedArgument(argText);
    if (data == nullptr)
        return nullptr;
    char key[100];
    argumentKey(key, sizeof key);
    blowfishDecipher(data, key);
    secureZero(key, sizeof key);
    return data;
}
