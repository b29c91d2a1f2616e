// A stored patch looked up, deciphered and decompressed as tolvexbox does it, from
// any input of the form
//   NAME KEY\n
//   STORE
// NAME and KEY are the object's second and third arguments (the coded name, the coded
// and enciphered key); STORE, every byte after the first line, is the store's records.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "patchloader/Arguments.h"
#include "patchloader/Blowfish.h"
#include "patchloader/Wipe.h"
#include "patchloader/_grlist.h"
#include "patchloader/_strdz.h"
#include "support/Check.h"
#include "support/Console.h"

namespace
{

// The name and the key of a record's payload; false when either is missing.
bool readArguments(const std::string& line, _strd*& name, char*& key, std::size_t& keySize)
{
    const std::vector<std::string> words = host::split_words(line);
    if (words.size() != 2)
        return false;
    name = decodedArgument(words[0].c_str());
    _strd* deciphered = decipherArgument(words[1].c_str());
    FUZZ_CHECK(name != nullptr && deciphered != nullptr);
    const std::size_t letters = std::strlen(words[0].c_str());
    FUZZ_CHECK(name->length == static_cast<int>(letters % 2 ? 0 : letters / 2));
    key = deciphered->toCString();
    keySize = static_cast<std::size_t>(deciphered->length) + 1;
    wipeAndDelete(deciphered);
    return key != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The store's "data buffer error" lines go to standard output.
    fuzzsupport::quietStandardOutput();
    fuzzsupport::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* newline = data;
    while (newline < end && *newline != '\n')
        ++newline;
    if (newline == end)
        return 0;
    _strd* name = nullptr;
    char* key = nullptr;
    std::size_t keySize = 0;
    if (readArguments(std::string(reinterpret_cast<const char*>(data),
                                  static_cast<std::size_t>(newline - data)),
                      name, key, keySize))
    {
        // The records end where the input ends, so that a read past them is caught.
        _grlist store{newline + 1, static_cast<std::int32_t>(end - newline - 1)};
        if (_strdz* found = findResource(&store, *name, 0))
        {
            FUZZ_CHECK(found->length >= 0 && found->length <= store.size);
            blowfishDecipher(found, key);
            _strd* text = found->uncompress();
            FUZZ_CHECK(text == nullptr || text->length == found->uncompressedLength);
            wipeAndDelete(text);
            wipeAndDelete(found);
        }
    }
    wipeAndDelete(name);
    wipeAndFree(key, keySize);
    fuzzsupport::clearConsole();
    return 0;
}
