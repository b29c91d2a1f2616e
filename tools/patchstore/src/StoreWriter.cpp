#include "patchstore/StoreWriter.h"

#include <algorithm>

#include "patchloader/Blowfish.h"
#include "patchloader/Wipe.h"
#include "patchloader/_grlist.h"
#include "patchloader/_strdz.h"
#include "structtext/strutil.h"

namespace
{

constexpr std::size_t kLongestStore = 255 * static_cast<std::size_t>(kStoreUnit);

void appendLength(std::vector<unsigned char>& store, std::uint32_t length)
{
    unsigned char word[4];
    writeStoreLength(word, length);
    store.insert(store.end(), word, word + 4);
}

bool usableKey(const std::string& key)
{
    return key.size() >= 8 && key.size() <= 56 && key.find('\0') == std::string::npos;
}

} // namespace

void appendStoreRecord(std::vector<unsigned char>& store, const std::string& name,
                       std::uint32_t textLength, const std::vector<unsigned char>& payload)
{
    appendLength(store, static_cast<std::uint32_t>(name.size()));
    store.insert(store.end(), name.begin(), name.end());
    appendLength(store, textLength);
    appendLength(store, static_cast<std::uint32_t>(payload.size()));
    store.insert(store.end(), payload.begin(), payload.end());
}

StoreWriter::StoreWriter(const std::string& key) : key(key) {}

StoreWriter::~StoreWriter()
{
    secureZero(&key[0], key.size());
}

bool StoreWriter::add(const std::string& name, const std::string& text, std::string& reason)
{
    if (!usableKey(key))
    {
        reason = "the key must be 8 to 56 characters";
        return false;
    }
    if (name.empty() || text.size() > kLongestStore)
    {
        reason = name.empty() ? "a record needs a name" : "the text is too long";
        return false;
    }
    _strd plain(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    _strdz* packed = plain.compress();
    secureZero(plain.bytes, static_cast<std::size_t>(plain.length));
    if (packed == nullptr)
    {
        reason = "the text cannot be compressed";
        return false;
    }
    blowfishEncipher(packed, key.c_str()); // a zlib stream is never shorter than 8 bytes
    appendStoreRecord(records, name, static_cast<std::uint32_t>(text.size()),
                      std::vector<unsigned char>(packed->bytes, packed->bytes + packed->length));
    wipeAndDelete(packed);
    return true;
}

std::vector<unsigned char> StoreWriter::store() const
{
    const std::size_t used = records.size() + 4; // and the end record
    const std::size_t units =
        std::max<std::size_t>(1, (used + kStoreUnit - 1) / static_cast<std::size_t>(kStoreUnit));
    if (units > 255)
        return {};
    std::vector<unsigned char> store{static_cast<unsigned char>(units)};
    store.insert(store.end(), records.begin(), records.end());
    appendLength(store, 0);
    store.resize(1 + units * static_cast<std::size_t>(kStoreUnit), 0);
    return store;
}
