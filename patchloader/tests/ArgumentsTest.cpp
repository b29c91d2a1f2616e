// The object arguments: letter pairs, and the key deciphered with the build's key.
#include "patchloader/Arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "patchstore/ArgumentWriter.h"
#include "structtext/_strd.h"

namespace
{

struct Decoding
{
    const char* text;
    std::string bytes;
};

TEST(Arguments, LetterPairsDecodeToBytes)
{
    host::set_console_echo({});
    host::console_clear();
    for (const Decoding& d :
         {Decoding{"HEGBGCGMGB", "tabla"}, Decoding{"", ""}, Decoding{"APPAPP", "\x0F\xF0\xFF"},
          Decoding{"HEGBGCGMG", ""}}) // odd: nothing, silently
    {
        SCOPED_TRACE(d.text);
        int n = -1;
        char* bytes = decodeArgument(d.text, static_cast<int>(std::string(d.text).size()), &n);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(n)), d.bytes);
        EXPECT_EQ(bytes[n], '\0');
        std::free(bytes);
        EXPECT_EQ(encodeArgument(d.bytes), std::string(d.text).size() % 2 ? "" : d.text);
    }
    EXPECT_TRUE(host::console_lines().empty());
}

TEST(Arguments, KeysComeBackThroughTheBuildsArgumentKey)
{
    const std::vector<std::string> keys = {"8 chars!", "a payload key of 30 characters",
                                           std::string(56, 'z')};
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        const std::string coded = encipherArgument(key);
        ASSERT_EQ(coded.size(), 2 * key.size());
        EXPECT_NE(coded, encodeArgument(key));
        std::unique_ptr<_strd> back(decipherArgument(coded.c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->bytes),
                              static_cast<std::size_t>(back->length)),
                  key);
    }
    EXPECT_EQ(encipherArgument("seven!!"), "");
}

} // namespace
