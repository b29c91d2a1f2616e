// Writes the resource stores of the tolvexbox plug-in of this build: named patch
// descriptions, each compressed and enciphered with a key, in records whose lengths
// carry the build's length mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends one record: name, the text's length, the payload. Lengths are written as
// given, so that tests can write records that lie.
void appendStoreRecord(std::vector<unsigned char>& store, const std::string& name,
                       std::uint32_t textLength, const std::vector<unsigned char>& payload);

class StoreWriter
{
public:
    // key: the key text that the stored payloads are enciphered with (8 to 56
    // characters, no NUL); the same text, coded, is tolvexbox's third argument.
    explicit StoreWriter(const std::string& key);
    ~StoreWriter();

    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Adds the record of text under name; false with the reason when it cannot.
    bool add(const std::string& name, const std::string& text, std::string& reason);

    // The size byte, the records, the end record and zeros up to the size: a whole
    // number of 32768-byte units after the size byte. Empty when the records need more
    // than 255 units.
    std::vector<unsigned char> store() const;

private:
    std::string key;
    std::vector<unsigned char> records;
};
