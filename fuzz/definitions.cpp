// Any text as the definitions of a fresh book, read as rk~ reads its catalogue; the
// book's taals and phrases are then walked as the engine walks them, and deleted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/Check.h"
#include "support/Console.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"

// The taal model's sounds would be found in this bundle; the book reads none.
extern const char* const kPluginBundleIdentifier;
const char* const kPluginBundleIdentifier = "org.vindrasol.fuzz.taal";

namespace
{

// Swallows the syntax errors, which the readers write to standard error.
void checkPhrase(TaalPhrase& phrase, const RKxTL& taal, int index)
{
    FUZZ_CHECK(phrase.index == index);
    FUZZ_CHECK(phrase.divisions >= 1 && phrase.slotCount == taal.beats * phrase.divisions);
    FUZZ_CHECK(phrase.slotCount >= 1 && phrase.slotCount <= kMaxPhraseSlots);
    for (int s = 0; s < phrase.slotCount; ++s)
        FUZZ_CHECK(phrase.labels[s] != nullptr);
    const char* display = phrase.getDisplayText();
    FUZZ_CHECK(display != nullptr && std::strlen(display) < static_cast<size_t>(kDisplayTextSize));
}

// Each taal is found by its unique name (the first of that name), with its phrases in
// order and its default phrase among them; the default taal is one of them.
void checkBook(const RKxBN& book)
{
    bool defaultFound = book.defaultTaal == nullptr;
    forEachItem<RKxTL>(
        book.taals,
        [&](RKxTL* taal)
        {
            const RKxTL* found = book.findTaal(taal->name);
            FUZZ_CHECK(found != nullptr && std::strcmp(found->name, taal->name) == 0);
            defaultFound = defaultFound || taal == book.defaultTaal;
            const int phrases = taal->getPhraseCount();
            FUZZ_CHECK(phrases == 0 ? taal->defaultPhrase == -1
                                    : taal->defaultPhrase >= 0 && taal->defaultPhrase < phrases);
            for (int i = 0; i < phrases; ++i)
            {
                TaalPhrase* phrase = taal->getPhrase(i);
                FUZZ_CHECK(phrase != nullptr);
                FUZZ_CHECK(taal->getPhraseName(i) == phrase->name);
                checkPhrase(*phrase, *taal, i);
            }
            FUZZ_CHECK(taal->getPhrase(phrases) == nullptr);
        });
    FUZZ_CHECK(defaultFound && (book.defaultTaal == nullptr || book.defaultTaal->isDefault));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStandardError();
    fuzzsupport::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text ends at its first zero byte, as the book reads it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        RKxBN book("TAALS");
        book.load(text.c_str());
        checkBook(book);
    }
    fuzzsupport::clearConsole();
    return 0;
}
