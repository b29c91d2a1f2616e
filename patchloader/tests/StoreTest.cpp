// The store's records and lookup, and the compression of their texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "patchloader/_grlist.h"
#include "patchloader/_strdz.h"
#include "patchstore/StoreWriter.h"
#include "testsupport/Console.h"

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string textOf(const _strd& s)
{
    return std::string(reinterpret_cast<const char*>(s.bytes), static_cast<std::size_t>(s.length));
}

void appendEnd(Bytes& store)
{
    unsigned char word[4];
    writeStoreLength(word, 0);
    store.insert(store.end(), word, word + 4);
}

struct Lookup
{
    std::string name;
    bool found;
    std::string payload; // when found
    std::int32_t textLength;
    std::string printed; // on standard output
};

class Store : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::console_clear();
    }

    // Looks name up in store and checks what it gives and prints.
    static void expect(Bytes store, const Lookup& l)
    {
        SCOPED_TRACE(l.name);
        _grlist g{store.data(), static_cast<std::int32_t>(store.size())};
        const _strd name(reinterpret_cast<const unsigned char*>(l.name.data()),
                         static_cast<int>(l.name.size()));
        testing::internal::CaptureStdout();
        std::unique_ptr<_strdz> z(findResource(&g, name, 0));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), l.printed);
        ASSERT_EQ(z != nullptr, l.found);
        if (z)
        {
            EXPECT_EQ(textOf(*z), l.payload);
            EXPECT_EQ(z->uncompressedLength, l.textLength);
        }
    }

    static std::vector<std::string> consoleErrors()
    {
        std::vector<std::string> lines = testsupport::errorLines();
        host::console_clear();
        return lines;
    }
};

TEST_F(Store, RecordsAreFoundByTheirWholeName)
{
    Bytes store;
    appendStoreRecord(store, "tabla", 41, bytesOf("first payload"));
    appendStoreRecord(store, "tabla-2", 7, bytesOf("second"));
    appendEnd(store);
    for (const Lookup& l : std::vector<Lookup>{
             {"tabla", true, "first payload", 41, ""},
             {"tabla-2", true, "second", 7, ""},
             {"tab", false, "", 0, ""},      // a prefix of a name
             {"tabla-22", false, "", 0, ""}, // a name that begins with one
             {"sitar", false, "", 0, ""},    // the end record ends the search silently
         })
        expect(store, l);

    Bytes empty;
    appendEnd(empty);
    appendStoreRecord(empty, "tabla", 41, bytesOf("after the end"));
    expect(empty, {"tabla", false, "", 0, ""});
}

TEST_F(Store, RecordsThatReachPastTheEndAreNotRead)
{
    // The one record fills a 32768-byte store: the next length word would pass its end.
    Bytes full;
    appendStoreRecord(full, "a", 3, Bytes(kStoreUnit - 13, 0x11));
    ASSERT_EQ(full.size(), static_cast<std::size_t>(kStoreUnit));
    expect(full, {"b", false, "", 0, "data buffer error 32772>32768\n"});
    expect(full, {"a", true, std::string(kStoreUnit - 13, 0x11), 3, ""});

    // Lengths that a damaged store or a wrong mask would give; 32 bits would wrap.
    Bytes longName;
    appendStoreRecord(longName, "a", 3, bytesOf("payload"));
    writeStoreLength(longName.data(), 0xFFFFFFF0u);
    appendEnd(longName);
    expect(longName, {"a", false, "", 0, ""});

    Bytes longPayload;
    appendStoreRecord(longPayload, "a", 3, bytesOf("payload"));
    writeStoreLength(longPayload.data() + 9, 0xFFFFFFFFu);
    appendEnd(longPayload);
    expect(longPayload, {"a", false, "", 0, ""});
    // Passed over, its payload is not read: the next record's place overruns.
    expect(longPayload, {"b", false, "", 0, "data buffer error 4294967312>24\n"});
    expect(Bytes(3, 0), {"a", false, "", 0, ""});
}

TEST_F(Store, TextsComeBackOnlyWhole)
{
    const std::string text = "demo { b { s = \"vd~\" } b { s = \"dac~ 1 2\" } }";
    const _strd plain(reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    std::unique_ptr<_strdz> packed(plain.compress());
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->uncompressedLength, static_cast<std::int32_t>(text.size()));
    std::unique_ptr<_strd> back(packed->uncompress());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(textOf(*back), text);
    EXPECT_TRUE(consoleErrors().empty());

    struct Case
    {
        const char* what;
        std::int32_t textLength;
        bool noise;
        const char* error;
    };
    const std::int32_t n = packed->uncompressedLength;
    for (const Case& c : std::vector<Case>{
             {"one byte more than the text", n + 1, false, "Error extracting data\n"},
             {"one byte less than the text", n - 1, false, "Error decompress data\n"},
             {"a length that does not fit", -1, false, "Error decompress data\n"},
             {"not a zlib stream", n, true, "Error decompress data\n"},
         })
    {
        SCOPED_TRACE(c.what);
        Bytes bytes(packed->bytes, packed->bytes + packed->length);
        if (c.noise)
            bytes.assign(bytes.size(), 0xA5);
        const _strdz z(bytes.data(), static_cast<int>(bytes.size()), c.textLength);
        EXPECT_EQ(z.uncompress(), nullptr);
        EXPECT_EQ(consoleErrors(), std::vector<std::string>{c.error});
    }

    const _strd nothing(nullptr, 0);
    std::unique_ptr<_strdz> packedNothing(nothing.compress());
    ASSERT_NE(packedNothing, nullptr);
    std::unique_ptr<_strd> empty(packedNothing->uncompress());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
}

TEST_F(Store, TheWriterPadsToWholeUnitsAfterTheSizeByte)
{
    StoreWriter writer("0123456789abcdef");
    std::string reason;
    ASSERT_TRUE(writer.add("small", "a { }", reason));
    Bytes one = writer.store();
    ASSERT_EQ(one.size(), 1u + kStoreUnit);
    EXPECT_EQ(one[0], 1);

    // Incompressible text of more than one unit.
    std::string noise(40000, '\0');
    unsigned state = 1;
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(writer.add("large", noise, reason));
    Bytes two = writer.store();
    ASSERT_EQ(two.size(), 1u + 2 * kStoreUnit);
    EXPECT_EQ(two[0], 2);
    _grlist g{two.data() + 1, 2 * kStoreUnit};
    const _strd name(reinterpret_cast<const unsigned char*>("large"), 5);
    std::unique_ptr<_strdz> found(findResource(&g, name, 0));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->uncompressedLength, 40000);

    EXPECT_FALSE(writer.add("", "a { }", reason));
    StoreWriter shortKey("seven!!");
    EXPECT_FALSE(shortKey.add("small", "a { }", reason));
}

} // namespace
