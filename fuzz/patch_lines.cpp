// Any text as a patch file, split into its lines of tokens by the runner.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PatchFile.h"
#include "support/Check.h"

namespace
{

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// An unquoted token is a non-empty run of characters that are neither blanks, nor
// "#", nor line ends; no token holds a NUL; a line holds at least one token.
void checkLines(const std::vector<PatchLine>& lines)
{
    int previous = 0;
    for (const PatchLine& line : lines)
    {
        FUZZ_CHECK(line.number > previous);
        previous = line.number;
        FUZZ_CHECK(!line.tokens.empty());
        for (const PatchToken& token : line.tokens)
        {
            FUZZ_CHECK(token.text.find('\n') == std::string::npos);
            // A NUL would cut the name the token gives short.
            FUZZ_CHECK(token.text.find('\0') == std::string::npos);
            if (token.quoted)
                continue;
            FUZZ_CHECK(!token.text.empty());
            for (char c : token.text)
                FUZZ_CHECK(!blank(c) && c != '#');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PatchLine> lines;
    int badLine = 0;
    std::string reason;
    if (read_patch_lines(text, lines, badLine, reason))
        checkLines(lines);
    else
        FUZZ_CHECK(badLine > 0 && !reason.empty());
    return 0;
}
