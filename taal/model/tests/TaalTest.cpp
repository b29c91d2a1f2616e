#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ModelText.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalIndex.h"
#include "taal/TaalPhrase.h"

using namespace taaltest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

// A definitions text of these taal entries, over layas s (30), m (60) and f (120)
// and the bol ta.
std::string withLayas(const std::string& taals)
{
    return "d { tempos { tempo { id = \"f\" name = \"F\" min = 120 } "
           "tempo { id = \"s\" name = \"S\" min = 30 } "
           "tempo { id = \"m\" name = \"M\" min = 60 } } "
           "bols { bol { s = 0 n = \"ta\" t = \"\" } } taals { " +
           taals + " } }";
}

class TaalTest : public ::testing::Test
{
protected:
    void SetUp() override { quietConsole(); }

    void load(const std::string& taals) { book.load(withLayas(taals).c_str()); }

    RKxBN book{"TAALS"};
};

// A taal entry of one beat with these keys before its phrase.
std::string taal(const std::string& keys, const std::string& phrases = "phrase { name = \"p\" "
                                                                       "content = \"ta\" }")
{
    return "taal { " + keys + " " + phrases + " }";
}

const char* const kKeys =
    "name = \"Slow 16\" beats = 1 description = \"d\" style = \"North style\" category = \"Solo\"";

TEST(TaalNames, UniqueNameJoinsStyleNameAndCategory)
{
    char out[256];
    taalUniqueName("North style", "Slow 16", "Solo", out);
    EXPECT_STREQ(out, "North_style-Slow_16-Solo");
    taalUniqueName("a\tb", nullptr, "", out);
    EXPECT_STREQ(out, "a\tb--");
    const std::string long_part(200, 'x');
    taalUniqueName(long_part.c_str(), long_part.c_str(), "c", out);
    EXPECT_EQ(std::string(out), (long_part + "-" + long_part).substr(0, 255));
}

TEST(TaalNames, IdFoldsTheMd5Digest)
{
    struct Case
    {
        const char* name;
        std::uint32_t first, second;
    };
    // abc: 900150983cd24fb0 d6963f7d28e17f72; the empty text: d41d8cd98f00b204 e9800998ecf8427e.
    for (const Case& c : {Case{"abc", 0x46976fe5u, 0x143330c2u}, Case{"", 0x3d9d8541u, 0x63f8f07au},
                          Case{"Test-Mini-Basic", 0xfb697507u, 0x1cdbcb76u}})
    {
        SCOPED_TRACE(c.name);
        std::uint32_t id[2];
        taalId(c.name, id);
        EXPECT_EQ(id[0], c.first);
        EXPECT_EQ(id[1], c.second);
    }
}

TEST_F(TaalTest, KeysDecideWhetherATaalIsRead)
{
    struct Case
    {
        std::string entry;
        bool read;
    };
    const std::vector<Case> cases = {
        {taal(kKeys), true},
        {taal(std::string("test_only = 0 ") + kKeys), true},
        {taal(std::string("test_only = \"yes\" ") + kKeys), true},
        {taal(std::string("test_only = 1 ") + kKeys), false},
        {taal("name = \"n\" beats = 1.0 description = \"d\" style = \"s\" category = \"c\""),
         false},
        {taal("beats = 1 description = \"d\" style = \"s\" category = \"c\""), false},
        {taal("name = \"n\" description = \"d\" style = \"s\" category = \"c\""), false},
        {taal("name = \"n\" beats = 1 style = \"s\" category = \"c\""), false},
        {taal("name = \"n\" beats = 1 description = \"d\" category = \"c\""), false},
        {taal("name = \"n\" beats = 1 description = \"d\" style = \"s\""), false},
        {taal("name = \"n\" beats = 1 description = 4 style = \"s\" category = \"c\""), false},
        {"taal = 1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        RKxBN fresh("TAALS");
        fresh.load(withLayas(c.entry).c_str());
        EXPECT_EQ(itemCount(fresh.taals), c.read ? 1 : 0);
    }
}

TEST_F(TaalTest, TextsAreKeptAndAbsentOnesAreEmpty)
{
    load(taal(std::string(kKeys) + " is_default = 2 divisions = \"4+4\" structure = \"X 0\"") +
         taal("name = \"n\" beats = 1 description = style = \"s\" category = \"c\""));
    const RKxTL* full = book.findTaal("North_style-Slow_16-Solo");
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full->taalName, "Slow 16");
    EXPECT_EQ(full->isDefault, 1);
    EXPECT_STREQ(full->divisionsText, "4+4");
    EXPECT_STREQ(full->structureText, "X 0");
    const RKxTL* bare = book.findTaal("s-n-c");
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->description, "");
    EXPECT_STREQ(bare->divisionsText, "");
    EXPECT_STREQ(bare->structureText, "");
    EXPECT_EQ(bare->isDefault, 0);
}

TEST_F(TaalTest, PhrasesStandByLayaAndTheLastMainIsTheDefault)
{
    struct Case
    {
        Strings phrases; // name:laya[:main], in text order
        Strings order;
        int defaultPhrase;
    };
    const std::vector<Case> cases = {
        {{"a:f", "b:s"}, {"b", "a"}, 0},
        {{"n:", "a:f", "b:s"}, {"n", "b", "a"}, 0},
        {{"a:f", "b:s", "n:"}, {"b", "a", "n"}, 0},
        // Equal minimums keep the text order; an unknown laya is none.
        {{"a:m", "b:m", "c:s", "u:unknown"}, {"c", "a", "b", "u"}, 0},
        {{"a:s:main", "b:m", "c:f:main"}, {"a", "b", "c"}, 2},
        {{"c:f:main", "b:m", "a:s"}, {"a", "b", "c"}, 2},
        {{"b:m:main", "a:s"}, {"a", "b"}, 1},
    };
    for (const Case& c : cases)
    {
        std::string phrases;
        for (const std::string& p : c.phrases)
        {
            const std::size_t colon = p.find(':');
            const std::size_t second = p.find(':', colon + 1);
            const std::string laya = p.substr(colon + 1, second - colon - 1);
            phrases += "phrase { name = \"" + p.substr(0, colon) + "\" content = \"ta\"" +
                       (laya.empty() ? "" : " laya_id = \"" + laya + "\"") +
                       (second != std::string::npos ? " main_of_taal = 1" : "") + " } ";
        }
        SCOPED_TRACE(phrases);
        RKxBN fresh("TAALS");
        fresh.load(withLayas(taal(kKeys, phrases)).c_str());
        const RKxTL* t = itemAt<RKxTL>(fresh.taals, 0);
        ASSERT_NE(t, nullptr);
        Strings order;
        for (int i = 0; i < t->getPhraseCount(); ++i)
        {
            order.push_back(t->getPhraseName(i));
            EXPECT_EQ(t->getPhrase(i)->index, i);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(t->defaultPhrase, c.defaultPhrase);
    }
}

TEST_F(TaalTest, ATaalWithoutPhrasesIsKeptAndReported)
{
    testing::internal::CaptureStderr();
    load(taal(kKeys, "phrase { name = \"wrong beats\" content = \"ta; ta\" } "
                     "phrase { name = \"bad\" content = \"ta/\" } phrase = 1"));
    testing::internal::GetCapturedStderr();
    const RKxTL* t = book.findTaal("North_style-Slow_16-Solo");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPhraseCount(), 0);
    EXPECT_EQ(t->defaultPhrase, -1);
    EXPECT_EQ(t->getPhraseName(0), nullptr);
    EXPECT_EQ(t->getPhrase(-1), nullptr);
    EXPECT_EQ(errorLines(), Strings{"No phrases in taal North_style-Slow_16-Solo"});
}

TEST_F(TaalTest, TheLaterOfTwoEqualNamesIsFound)
{
    load(taal(kKeys, "phrase { name = \"first\" content = \"ta\" }") +
         taal(kKeys, "phrase { name = \"second\" content = \"ta\" }"));
    ASSERT_EQ(itemCount(book.taals), 2);
    EXPECT_STREQ(book.findTaal("North_style-Slow_16-Solo")->getPhraseName(0), "second");
}

TEST_F(TaalTest, IndexesGroupByStyleNameAndCategory)
{
    const auto entry = [](const char* name, const char* style, const char* category)
    {
        return taal(std::string("name = \"") + name + "\" beats = 1 description = \"\" style = \"" +
                    style + "\" category = \"" + category + "\"");
    };
    load(entry("Teen", "North", "Theka") + entry("Ek", "North", "Theka") +
         entry("Teen", "South", "Solo") + entry("Teen", "North", "Solo"));
    EXPECT_EQ(names(book.taals), (Strings{"North-Ek-Theka", "North-Teen-Solo", "North-Teen-Theka",
                                          "South-Teen-Solo"}));

    ASSERT_EQ(names(book.styleIndex), (Strings{"North", "South"}));
    const TaalGroup* north = itemAt<TaalGroup>(book.styleIndex, 0);
    ASSERT_EQ(names(&north->subGroups), (Strings{"Solo", "Theka"}));
    EXPECT_EQ(names(&itemAt<TaalSubGroup>(&north->subGroups, 1)->taals),
              (Strings{"North-Ek-Theka", "North-Teen-Theka"}));

    ASSERT_EQ(names(book.nameIndex), (Strings{"Ek", "Teen"}));
    const TaalNameGroup* teen = itemAt<TaalNameGroup>(book.nameIndex, 1);
    EXPECT_EQ(names(&teen->taals),
              (Strings{"North-Teen-Solo", "North-Teen-Theka", "South-Teen-Solo"}));
    ASSERT_EQ(names(&teen->subGroups), (Strings{"Solo", "Theka"}));
    EXPECT_EQ(names(&itemAt<TaalNameSubGroup>(&teen->subGroups, 0)->taals),
              (Strings{"North-Teen-Solo", "South-Teen-Solo"}));
}

} // namespace
