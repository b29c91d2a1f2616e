// Any text as a phrase content, through the module's phrase notation reader as the
// definitions book reads each phrase; an accepted parse is checked, given its slots
// per beat and deleted.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/Check.h"
#include "support/Console.h"
#include "taal/ParsedBeatSequence.h"
#include "taal/TaalPhrase.h"
#include "taal/TaalReaderDriver.h"

namespace
{

// Swallows the syntax errors, which the reader writes to standard error.
// A name: optional underscores, a letter, then letters, digits, "-" and "_".
bool isName(const char* text)
{
    const char* c = text;
    while (*c == '_')
        ++c;
    if (!std::isalpha(static_cast<unsigned char>(*c)))
        return false;
    for (++c; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '_')
            return false;
    return true;
}

void checkBol(const ParsedBol& bol)
{
    FUZZ_CHECK(bol.name != nullptr);
    if (bol.rest)
        FUZZ_CHECK(bol.name[0] == '\0' && bol.step == 0.0f);
    else
        FUZZ_CHECK(isName(bol.name) && !std::isnan(bol.step));
}

void checkParse(const ParsedBeatSequence& parse)
{
    int beats = 0;
    for (const list* node = &parse.beats; node->next != nullptr; node = node->next, ++beats)
    {
        const auto* beat = static_cast<const ParsedBeat*>(node->item);
        FUZZ_CHECK(beat != nullptr);
        FUZZ_CHECK(beat->label == nullptr || isName(beat->label));
        int count = 0;
        for (const list* b = &beat->bols; b->next != nullptr; b = b->next, ++count)
            checkBol(*static_cast<const ParsedBol*>(b->item));
        FUZZ_CHECK(count >= 1 && count == beat->count);
    }
    FUZZ_CHECK(beats >= 1);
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
    // The content is a text of the definitions: it ends at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedBeatSequence* parse = parsePhraseContent(text.c_str(), "fuzz");
    if (parse != nullptr)
    {
        checkParse(*parse);
        computeDivisions(parse);
        FUZZ_CHECK(parse->divisions >= 1 && parse->divisions <= kMaxPhraseSlots + 1);
        delete parse;
    }
    fuzzsupport::clearConsole();
    return 0;
}
