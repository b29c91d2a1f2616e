/*
 * Checks the built-in taal catalogue against its plain text. For each test the catalogue is loaded
 * into a book and the plain text is parsed separately into a tree, so an entry that the readers
 * drop without a message shows up as a difference between the two. Further tests hold the
 * descriptions, the bols and the tap sounds against the data they refer to. The sound test skips
 * its checks unless the build names the sound files.
 */
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelText.h"
#include "platform/bundles.h"
#include "structtext/_fdvs.h"
#include "structtext/_fdvt.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLM.h"
#include "taal/RKxTL.h"
#include "taal/TaalCatalogue.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/BufferAudio.h"

extern const char* const kPluginBundleIdentifier;

using namespace taaltest;
using testsupport::errorLines;
using testsupport::TempFolder;
using Strings = std::vector<std::string>;

namespace
{

// Read in binary so that line ends stay as stored, since the text is compared byte for byte. A
// file that does not open gives an empty text.
std::string plainCatalogue()
{
    std::ifstream in(VINDRASOL_TAAL_CATALOGUE_TEXT, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds direct children only: bols inside a laya_specific_bols block need a second call on that
// block.
std::vector<const _fdvs*> blocks(const _fdvs* block, const char* name)
{
    std::vector<const _fdvs*> found;
    for (const list* node = &block->fields; node->next != nullptr; node = node->next)
    {
        const _fdv* field = static_cast<const _fdv*>(node->item);
        // The isStruct test is needed because a plain field can carry the same name, and the cast
        // to a block would then be wrong.
        if (field->isStruct() && std::string(field->name) == name)
            found.push_back(static_cast<const _fdvs*>(field));
    }
    return found;
}

// A missing key and an empty text both read as "", so callers cannot tell them apart.
std::string text(const _fdvs* entry, const char* key)
{
    char* value = nullptr;
    return entry->getString(key, &value) && value != nullptr ? value : "";
}

// Keeps empty parts, so there is one part more than there are separators: "ta;;ge" gives three and
// "" gives one. The slot count of a bol relies on this, as an empty t still counts as one slot.
Strings split(const std::string& text, char separator)
{
    Strings parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The words of a text in lower case; digits and "+" belong to words ("3+4").
Strings words(const std::string& text)
{
    // The last element is the word being built. A separator closes it only when it holds
    // something, so "beats, as" leaves no empty word between the two.
    Strings out(1);
    for (char c : text)
    {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+')
            out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!out.back().empty())
            out.emplace_back();
    }
    if (out.back().empty())
        out.pop_back();
    return out;
}

class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quietConsole();
        // The capture spans the load alone, so messages from parsing the plain text below do not
        // end up in stderrText.
        testing::internal::CaptureStderr();
        loadTaalCatalogue(book);
        stderrText = testing::internal::GetCapturedStderr();
        // A plain text that does not parse leaves tree null, which is why tests assert on it
        // before using it.
        tree.reset(parseDefinitions(plainCatalogue().c_str(), "TAALS"));
    }

    RKxBN book{"TAALS"};
    std::string stderrText;
    std::unique_ptr<_fdvs> tree;
};

TEST_F(CatalogueTest, DecodesToItsTextAndLoadsWithoutAMessage)
{
    const DecodedTaalCatalogue decoded;
    // The length is passed along so that a zero byte inside the decoded text would show as a
    // difference instead of ending the comparison early.
    EXPECT_EQ(std::string(decoded.text(), decoded.length()), plainCatalogue());
    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(errorLines(), Strings{});
    ASSERT_NE(tree, nullptr);
}

TEST_F(CatalogueTest, EveryTaalAndPhraseSurvives)
{
    ASSERT_NE(tree, nullptr);
    _fdvs* taals = nullptr;
    ASSERT_TRUE(tree->getStruct("taals", &taals));
    const std::vector<const _fdvs*> entries = blocks(taals, "taal");
    EXPECT_GE(entries.size(), 20u);
    EXPECT_EQ(itemCount(book.taals), static_cast<int>(entries.size()));
    ASSERT_NE(book.defaultTaal, nullptr);
    EXPECT_STREQ(book.defaultTaal->name, "Hindustani-Teentaal-Theka");

    for (const _fdvs* entry : entries)
    {
        char name[256];
        // Builds the style-name-category key under which the book finds its taals.
        taalUniqueName(text(entry, "style").c_str(), text(entry, "name").c_str(),
                       text(entry, "category").c_str(), name);
        SCOPED_TRACE(name);
        const RKxTL* taal = book.findTaal(name);
        ASSERT_NE(taal, nullptr);
        // The vibhags add up to the beats, one clap or wave mark each.
        int beats = 0;
        const Strings vibhags = split(taal->divisionsText, '+');
        for (const std::string& v : vibhags)
            beats += std::stoi(v);
        // For divisions of "4+4+4+4" the sum is 16. A part that is not a number makes stoi throw,
        // which fails the test as well.
        EXPECT_EQ(beats, taal->beats);
        EXPECT_EQ(split(taal->structureText, ' ').size(), vibhags.size());

        // A phrase that cannot be laid out is not read, so it would be missing from the count
        // here.
        EXPECT_EQ(taal->getPhraseCount(), static_cast<int>(blocks(entry, "phrase").size()));
        for (int i = 0; i < taal->getPhraseCount(); ++i)
        {
            TaalPhrase* phrase = taal->getPhrase(i);
            SCOPED_TRACE(phrase->name);
            EXPECT_NE(phrase->laya, nullptr);
            // Every slot names a bol of the vocabulary, the empty-name one between strokes.
            for (int s = 0; s < phrase->slotCount; ++s)
                EXPECT_NE(phrase->bols[s], nullptr) << "slot " << s;
        }
        EXPECT_TRUE(taal->getPhrase(taal->defaultPhrase)->isMain);
    }
}

// What a description says in words (the beats, "as 3+4+3+4", "in six vibhags",
// "khali on the third and seventh") is what the taal's vibhags and marks give.
TEST_F(CatalogueTest, DescriptionsTellTheBeatsVibhagsAndKhalis)
{
    // Entry 0 is blank so that a number is its own index, here and in ordinals. Anything above
    // sixteen makes at() throw.
    const Strings counts = {"",       "one",      "two",      "three",   "four",   "five",
                            "six",    "seven",    "eight",    "nine",    "ten",    "eleven",
                            "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};
    const Strings ordinals = {"",          "first",    "second",  "third",      "fourth",
                              "fifth",     "sixth",    "seventh", "eighth",     "ninth",
                              "tenth",     "eleventh", "twelfth", "thirteenth", "fourteenth",
                              "fifteenth", "sixteenth"};
    forEachItem<RKxTL>(
        book.taals,
        [&](RKxTL* taal)
        {
            SCOPED_TRACE(taal->name);
            const Strings vibhags = split(taal->divisionsText, '+');
            const Strings marks = split(taal->structureText, ' ');
            Strings khalis;
            int beat = 1;
            for (std::size_t v = 0; v < vibhags.size() && v < marks.size(); ++v)
            {
                // At this point beat is the first beat of vibhag v, counted from 1. With "4+4+4+4"
                // and "X 2 0 3" the third vibhag starts on beat 9, so the expected word is
                // "ninth".
                if (marks[v] == "0")
                    khalis.push_back(ordinals.at(beat));
                beat += std::stoi(vibhags[v]);
            }
            const Strings said = words(taal->description);
            // An ASSERT returns from this lambda alone, so the other taals are still checked.
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said[0], counts.at(taal->beats));
            for (std::size_t w = 0; w + 1 < said.size(); ++w)
            {
                if (said[w] == "as")
                {
                    // Since words() keeps "+" inside a word, "3+4+3+4" arrives whole and can be
                    // compared with the divisions directly.
                    EXPECT_EQ(said[w + 1], taal->divisionsText);
                }
                if (said[w] == "in" && said.size() > w + 2 && said[w + 2] == "vibhags")
                {
                    EXPECT_EQ(said[w + 1], counts.at(vibhags.size()));
                }
                if (said[w] == "khali" && said.size() > w + 2 && said[w + 1] == "on")
                {
                    Strings named;
                    // Begins after "khali on the", collects ordinals, steps over "and" and stops
                    // at the first other word. "khali on the third and seventh" yields those two
                    // ordinals, which must match the khalis in number and order.
                    for (std::size_t k = w + 3; k < said.size(); ++k)
                        if (std::find(ordinals.begin(), ordinals.end(), said[k]) != ordinals.end())
                            named.push_back(said[k]);
                        else if (said[k] != "and")
                            break;
                    EXPECT_EQ(named, khalis);
                }
            }
        });
}

TEST_F(CatalogueTest, EveryBolFindsItsTaps)
{
    ASSERT_NE(tree, nullptr);
    _fdvs* bols = nullptr;
    ASSERT_TRUE(tree->getStruct("bols", &bols));
    std::vector<const _fdvs*> entries = blocks(bols, "bol");
    for (const _fdvs* laya : blocks(bols, "laya_specific_bols"))
        for (const _fdvs* entry : blocks(laya, "bol"))
            entries.push_back(entry);
    for (const _fdvs* entry : entries)
    {
        SCOPED_TRACE(text(entry, "n"));
        long slots = 0;
        ASSERT_TRUE(entry->getLong("s", &slots));
        const Strings items = split(text(entry, "t"), ';');
        // The reader ignores items beyond s and leaves slots without an item empty, so a wrong
        // count would raise no message while loading.
        EXPECT_EQ(static_cast<long>(items.size()), slots);
        for (const std::string& item : items)
        {
            const std::string tap = item.substr(0, item.find('/'));
            // An empty name stands for a silent slot and has no tap to find.
            if (!tap.empty())
            {
                EXPECT_NE(findByName<Tap>(book.taps, tap.c_str()), nullptr) << tap;
            }
        }
    }
    // Phrases fill the slots between strokes with this bol; without it those slots would be null.
    ASSERT_NE(findByName<RKxBoL>(book.bols->defaultBols, ""), nullptr);
}

TEST_F(CatalogueTest, EveryTapLoadsATablaStrokeOfTheBundle)
{
    ASSERT_GT(itemCount(book.taps), 0);
#ifndef VINDRASOL_TABLA_SOUND_FILES
    GTEST_SKIP() << "the tabla stroke sounds are not part of the build yet "
                    "(VINDRASOL_TABLA_SOUNDS is not set): tap sounds not checked";
#else
    // A bundle whose resources are the strokes, as rk~'s will be.
    const TempFolder bundle;
    // The folder object has to live until the end of the test, because the sounds are loaded from
    // it in the loop below.
    const std::string resources = bundle.folder("Resources");
    for (const std::string& file : split(VINDRASOL_TABLA_SOUND_FILES, ','))
    {
        // The files land side by side under their bare names, so two with the same file name would
        // collide and copy_file would throw.
        const std::filesystem::path from(file);
        std::filesystem::copy_file(from, resources + "/" + from.filename().string());
    }
    platform::register_bundle(kPluginBundleIdentifier, bundle.path().c_str());
    forEachItem<Tap>(book.taps,
                     [&](Tap* tap)
                     {
                         EXPECT_EQ(std::string(tap->soundFile).substr(0, 2), "::") << tap->name;
                         // Fills sound, so it has to come before the checks on it, and after the
                         // files are copied and the bundle is registered.
                         tap->ensureLoaded();
                         ASSERT_NE(tap->sound, nullptr) << tap->soundFile;
                         EXPECT_GT(tap->sound->frames, 0) << tap->soundFile;
                     });
    EXPECT_EQ(errorLines(), Strings{});
#endif
}

} // namespace
