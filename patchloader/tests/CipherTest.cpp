// The block cipher against its published vectors, and the block order of payloads.
#include "patchloader/Blowfish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structtext/_strd.h"

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes contents(const _strd& s)
{
    return Bytes(s.bytes, s.bytes + s.length);
}

struct Vector
{
    const char* what;
    Bytes key;
    Bytes plain;
    Bytes cipher;
};

TEST(Cipher, BlocksMatchThePublishedVectors)
{
    const std::vector<Vector> vectors = {
        {"text key",
         bytesOf("abcdefghijklmnopqrstuvwxyz"),
         bytesOf("BLOWFISH"),
         {0x32, 0x4E, 0xD0, 0xFE, 0xF4, 0x13, 0xA2, 0x03}},
        {"key bytes of 0x80 and above (a signed char would change them)",
         {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         {0x0A, 0xCE, 0xAB, 0x0F, 0xC6, 0xA0, 0xA2, 0x8D}},
        {"text key with blanks",
         bytesOf("Who is John Galt?"),
         {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
         {0xCC, 0x91, 0x73, 0x2B, 0x80, 0x22, 0xF6, 0x84}},
        {"all zero", Bytes(8, 0), Bytes(8, 0), {0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78}},
    };
    for (const Vector& v : vectors)
    {
        SCOPED_TRACE(v.what);
        const BlowfishContext context(v.key.data(), v.key.size());
        Bytes block = v.plain;
        blowfishEncipherBlock(block.data(), block.data(), context);
        EXPECT_EQ(block, v.cipher);
        Bytes back(8);
        blowfishDecipherBlock(block.data(), back.data(), context);
        EXPECT_EQ(back, v.plain);
    }
}

struct Order
{
    int length;
    std::vector<int> offsets; // the blocks deciphered, in order
};

// Deciphering deciphers the last 8 bytes first, then every whole block from the start.
TEST(Cipher, PayloadsAreDecipheredTailFirstThenBlockByBlock)
{
    const char* key = "payload-key";
    const std::vector<Order> orders = {
        {8, {0, 0}},      // the only block, twice
        {12, {4, 0}},     // the tail overlaps block 0; bytes 8 to 11 only in the tail
        {16, {8, 0, 8}},  // the last block twice
        {20, {12, 0, 8}}, // the tail overlaps block 1
    };
    const BlowfishContext context(reinterpret_cast<const unsigned char*>(key), 11);
    for (const Order& o : orders)
    {
        SCOPED_TRACE(o.length);
        Bytes data(static_cast<std::size_t>(o.length));
        for (int i = 0; i < o.length; ++i)
            data[static_cast<std::size_t>(i)] = static_cast<unsigned char>(7 * i + 3);
        Bytes expected = data;
        for (int at : o.offsets)
            blowfishDecipherBlock(&expected[static_cast<std::size_t>(at)],
                                  &expected[static_cast<std::size_t>(at)], context);

        _strd payload(data.data(), o.length);
        ASSERT_TRUE(blowfishDecipher(&payload, key));
        EXPECT_EQ(contents(payload), expected);
        // The writer's order undoes it.
        ASSERT_TRUE(blowfishEncipher(&payload, key));
        EXPECT_EQ(contents(payload), data);
    }
}

TEST(Cipher, KeysOf8To56CharactersAndPayloadsOf8BytesOrMore)
{
    struct Case
    {
        std::size_t keyLength;
        int dataLength;
        bool deciphered;
    };
    const std::vector<Case> cases = {
        {7, 16, false}, {8, 16, true}, {56, 16, true}, {57, 16, false}, {8, 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.keyLength) + " " + std::to_string(c.dataLength));
        const std::string key(c.keyLength, 'k');
        const Bytes data(static_cast<std::size_t>(c.dataLength), 0x5A);
        _strd payload(data.data(), c.dataLength);
        EXPECT_EQ(blowfishDecipher(&payload, key.c_str()), c.deciphered);
        EXPECT_EQ(contents(payload) != data, c.deciphered);
    }
}

} // namespace
