/*
 * Builds the arguments of a tolvexbox object: the name is only coded as letters, while the key is
 * enciphered first and then coded. An empty string from encipherArgument marks an unusable key,
 * and objectArguments passes that on as an empty list.
 */
#include "patchstore/ArgumentWriter.h"

#include "patchloader/Arguments.h"
#include "patchloader/Blowfish.h"
#include "structtext/_strd.h"
#include "structtext/strutil.h"

std::string encodeArgument(const std::string& bytes)
{
    std::string letters;
    // Unsigned, so that bytes from 128 up give a high nibble of 8 to 15; 0x4B becomes "EL".
    for (unsigned char b : bytes)
    {
        letters += static_cast<char>('A' + (b >> 4));
        letters += static_cast<char>('A' + (b & 15));
    }
    return letters;
}

std::string encipherArgument(const std::string& key)
{
    if (key.size() < 8 || key.size() > 56 || key.find('\0') != std::string::npos)
        return std::string();
    _strd data(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
    char argumentKeyText[100];
    argumentKey(argumentKeyText, sizeof argumentKeyText);
    blowfishEncipher(&data, argumentKeyText);
    secureZero(argumentKeyText, sizeof argumentKeyText);
    const std::string coded = encodeArgument(std::string(reinterpret_cast<const char*>(data.bytes),
                                                         static_cast<std::size_t>(data.length)));
    // The letters have to be made before this, as it clears the bytes they are read from.
    secureZero(data.bytes, static_cast<std::size_t>(data.length));
    return coded;
}

std::vector<std::string> objectArguments(const std::string& name, const std::string& key)
{
    const std::string coded = encipherArgument(key);
    if (coded.empty())
        return {};
    return {"stored", encodeArgument(name), coded};
}
