/*
 * Runs the Scanner over short inputs and compares its tokens, their locations and the error lines
 * it leaves in the host console with expected strings. lexAll drives one scanner to the end of an
 * input and turns each token into a line of text; consoleErrors then reads what was reported
 * meanwhile. The console log is shared state, so it is cleared before each table case and read
 * only after lexing. Lines count from 1 and columns from 0. Texts handed out through the semantic
 * value belong to the caller, who releases them with free.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TreeText.h"
#include "host/runtime.h"
#include "structtext/Scanner.h"
#include "structtext/decodeFromAlpha.h"

using namespace std::string_literals;
using structFileReader::location;
using structFileReader::Scanner;
using structFileReader::StructFileReaderParser;
using token = StructFileReaderParser::token;

namespace
{

// A line of another kind gets the prefix "post: ", so comparing with a list of bare texts checks
// the kind as well.
std::vector<std::string> consoleErrors()
{
    std::vector<std::string> texts;
    for (const host::ConsoleLine& line : host::console_lines())
        texts.push_back((line.kind == host::ConsoleLine::Error ? "" : "post: ") + line.text);
    return texts;
}

// Takes the location by value, because the file names are cleared before printing and the caller's
// loc must keep its own. The end shown is the last column covered: columns 4 to 7 give "1.4-7", a
// single column gives "1.2", and an empty range at column 8 gives "1.8-7".
std::string where(location loc)
{
    loc.begin.filename = nullptr;
    loc.end.filename = nullptr;
    std::ostringstream out;
    out << loc;
    return out.str();
}

// Every token up to the end of the input, as "kind value location".
std::vector<std::string> lexAll(const std::string& input)
{
    std::istringstream in(input);
    Scanner scanner(&in, nullptr);
    // loc holds a pointer to this string, so it must outlive the loop. The name shows up in
    // console lines such as "in:1.3", not in the token strings.
    const std::string name = "in";
    location loc;
    loc.initialize(&name);
    std::vector<std::string> tokens;
    StructFileReaderParser::semantic_type value;
    // The start value only has to differ from END. The test comes after the token is stored, so
    // END itself is the last entry of the result.
    for (int kind = -1; kind != token::END;)
    {
        // The same loc goes into each call, since the scanner works out the next position from the
        // previous one.
        kind = scanner.lex(&value, &loc);
        std::string text;
        switch (kind)
        {
        case token::END:
            text = "end";
            break;
        case token::LBRACE:
            text = "{";
            break;
        case token::RBRACE:
            text = "}";
            break;
        case token::EQUALS:
            text = "=";
            break;
        case token::MINUS:
            text = "-";
            break;
        case token::INTEGER:
            text = "int " + std::to_string(value.integerValue);
            break;
        case token::DOUBLE:
        {
            char number[64];
            // Seventeen significant digits tell any two doubles apart, which is why 0.1 is
            // expected as 0.10000000000000001.
            std::snprintf(number, sizeof number, "double %.17g", value.doubleValue);
            text = number;
            break;
        }
        case token::STRING:
            text = "string " + quotedText(value.stringValue);
            // quotedText has already copied the bytes. The pointer is null for letter pairs of odd
            // length, and free accepts that.
            std::free(value.stringValue);
            break;
        case token::FIELDNAME:
            text = "name " + quotedText(value.stringValue);
            std::free(value.stringValue);
            break;
        default:
            text = "token " + std::to_string(kind);
            break;
        }
        tokens.push_back(text + " " + where(loc));
    }
    return tokens;
}

// The input is a std::string so that it can carry NUL bytes. Tokens and console lines are two
// separate lists, so the order between a token and a message is not checked.
struct LexCase
{
    const char* what;
    std::string input;
    std::vector<std::string> tokens;
    std::vector<std::string> console;
};

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::console_clear();
    }
};

// Far beyond the range of int; the expected value is the largest int, 2147483647. This and the
// next constant stand before the table because globals in one file are initialised in order.
const std::string kDigits300(300, '7');
// A digit running into letters makes one illegal symbol of 601 bytes. Its location covers all of
// them, columns 0 to 600, while the message keeps the first 511.
const std::string kLongSymbol = "1" + std::string(600, 'q');

// Text that the scanner rejects yields a console line and no token, and the next token's range
// starts at the rejected text. In "1.5.3" the scanner takes 1.5, reports the point at column 3,
// and then gives int 3 the range 1.3-4. When nothing valid follows, END takes over the range, as
// in "end 1.0-3" for 12ab. A newline between tokens starts a new line at column 0, but one inside
// a raw text, a continued quoted text or a comment counts as one more column.
const std::vector<LexCase> kLexCases = {
    // Binary numbers against names: a tie goes to the number, a longer name wins.
    {"binary", "a = b101", {"name \"a\" 1.0", "= 1.2", "int 5 1.4-7", "end 1.8-7"}, {}},
    {"binary against names",
     "b102 b01a b101-x b1[3]",
     {"name \"b102\" 1.0-3", "name \"b01a\" 1.5-8", "name \"b101-x\" 1.10-15",
      "name \"b1[3]\" 1.17-21", "end 1.22-21"},
     {}},
    // Hexadecimal: only a lower-case x, and digit runs running into letters.
    {"hex", "0xab 0x1g", {"int 171 1.0-3", "int 1 1.5-7", "name \"g\" 1.8", "end 1.9-8"}, {}},
    {"hex with upper-case X",
     "0X1F",
     {"end 1.0-3"},
     {"Illegal symbol at in:1.0-1: 0X", "Illegal symbol at in:1.0-3: 1F"}},
    {"hex running into letters",
     "0xabz 0x 0b1",
     {"int 1 1.9-11", "end 1.12-11"},
     {"Illegal symbol at in:1.0-4: 0xabz", "Illegal symbol at in:1.6-7: 0x",
      "Illegal symbol at in:1.9-10: 0b"}},
    // Decimal numbers and reals.
    {"decimal", "007 -5", {"int 7 1.0-2", "- 1.4", "int 5 1.5", "end 1.6-5"}, {}},
    {"digits into letters", "12ab", {"end 1.0-3"}, {"Illegal symbol at in:1.0-3: 12ab"}},
    {"exponent then name",
     "1e5x 1.5e",
     {"double 100000 1.0-2", "name \"x\" 1.3", "double 1.5 1.5-7", "name \"e\" 1.8", "end 1.9-8"},
     {}},
    {"exponent without digits",
     "1ex 15e",
     {"end 1.4-6"},
     {"Illegal symbol at in:1.0-2: 1ex", "Illegal symbol at in:1.4-6: 15e"}},
    {"real forms",
     "1.5e+3 2.5E-1 1e5 1E+2 0.1",
     {"double 1500 1.0-5", "double 0.25 1.7-12", "double 100000 1.14-16", "double 100 1.18-21",
      "double 0.10000000000000001 1.23-25", "end 1.26-25"},
     {}},
    {"two points",
     "1.5.3",
     {"double 1.5 1.0-2", "int 3 1.3-4", "end 1.5-4"},
     {"Illegal character at in:1.3: ."}},
    {"no bare point forms",
     "1. .5",
     {"int 1 1.0", "int 5 1.3-4", "end 1.5-4"},
     {"Illegal character at in:1.1: .", "Illegal character at in:1.3: ."}},
    {"integers saturate",
     kDigits300 + " 0xFFFFFFFF 2147483648 2147483647 b" + std::string(40, '1'),
     {"int 2147483647 1.0-299", "int 2147483647 1.301-310", "int 2147483647 1.312-321",
      "int 2147483647 1.323-332", "int 2147483647 1.334-374", "end 1.375-374"},
     {}},
    {"real out of range", "1e999", {"double inf 1.0-4", "end 1.5-4"}, {}},
    // Quoted texts: no escapes, longest match between terminated and unterminated.
    {"quoted with inner quote", R"("a\"b")", {R"(string "a\"b" 1.0-5)", "end 1.6-5"}, {}},
    {"quoted ending in backslash",
     "\"a\\\"\nx",
     {R"(string "a\" 1.0-3)", "name \"x\" 2.0", "end 2.1-0"},
     {}},
    {"unterminated reading is longer",
     "\"a\\\" x\ny",
     {"name \"y\" 2.0", "end 2.1-0"},
     {"Unterminated string at in:1.0-5: \"a\\\" x"}},
    {"quoted continuation",
     "\"a\\\n   \\b\" c",
     {"string \"a\\\\x0A   \\b\" 1.0-9", "name \"c\" 1.11", "end 1.12-11"},
     {}},
    {"quoted broken by a newline",
     "\"ab\nc",
     {"name \"c\" 2.0", "end 2.1-0"},
     {"Unterminated string at in:1.0-2: \"ab"}},
    {"empty and backslash texts",
     R"("" "\")",
     {R"(string "" 1.0-1)", R"(string "\" 1.3-5)", "end 1.6-5"},
     {}},
    {"unterminated text is not a format",
     "\"%s%s%n",
     {"end 1.0-6"},
     {"Unterminated string at in:1.0-6: \"%s%s%n"}},
    // Raw texts and letter-pair data.
    {"raw text ends at the first bracket",
     "[a]b]",
     {"string \"a\" 1.0-2", "name \"b\" 1.3", "end 1.4"},
     {"Illegal character at in:1.4: ]"}},
    {"raw text over lines counts columns only",
     "[x\ny] z\nw",
     {"string \"x\\x0Ay\" 1.0-4", "name \"z\" 1.6", "name \"w\" 2.0", "end 2.1-0"},
     {}},
    {"lone bracket",
     "[abc",
     {"name \"abc\" 1.0-3", "end 1.4-3"},
     {"Unterminated raw text, missing closing ] at in:1.0: ["}},
    {"indexed names",
     "a[12] a[x]",
     {"name \"a[12]\" 1.0-4", "name \"a\" 1.6", "string \"x\" 1.7-9", "end 1.10-9"},
     {}},
    {"letter pairs",
     "@[ABCD] @[]",
     {"string \"\\x01#\" 1.0-6", "string \"\" 1.8-10", "end 1.11-10"},
     {}},
    {"letter pairs of odd length",
     "@[ABC]",
     {"string null 1.0-5", "end 1.6-5"},
     {"Bad length for decoding:3"}},
    {"letters beyond P",
     "@[AQ]",
     {"name \"AQ\" 1.0-3", "end 1.4"},
     {"Unterminated raw text, missing closing ] at in:1.0-1: @[",
      "Illegal character at in:1.4: ]"}},
    // Comments.
    {"comments", "/**/ a /****/ b */ c", {"name \"a\" 1.5", "name \"c\" 1.19", "end 1.20-19"}, {}},
    {"comment with a star run after a star",
     "/* c **/ z */ y",
     {"name \"y\" 1.14", "end 1.15-14"},
     {}},
    {"not a comment",
     "/***/ a",
     {"name \"a\" 1.6", "end 1.7-6"},
     {"Comments not closed or opened properly at in:1.0-1: /*", "Illegal character at in:1.0-2: *",
      "Comments not closed or opened properly at in:1.0-4: */"}},
    {"star before a newline breaks a comment",
     "/* a *\n*/",
     {"name \"a\" 1.3", "end 2.0-1"},
     {"Comments not closed or opened properly at in:1.0-1: /*", "Illegal character at in:1.5: *",
      "Comments not closed or opened properly at in:2.0-1: */"}},
    {"text ending inside a comment",
     "/* x",
     {"name \"x\" 1.3", "end 1.4-3"},
     {"Comments not closed or opened properly at in:1.0-1: /*"}},
    {"location after a comment over three lines",
     "/* a\nb\nc */#",
     {"end 1.11"},
     {"Illegal character at in:1.11: #"}},
    // Blanks, lines, punctuation and names.
    {"blanks and lines", "\t\r\b {\n\n}=", {"{ 1.4", "} 3.0", "= 3.1", "end 3.2-1"}, {}},
    {"names",
     "_x a-b_c _1",
     {"name \"_x\" 1.0-1", "name \"a-b_c\" 1.3-7", "int 1 1.9-10", "end 1.11-10"},
     {"Illegal character at in:1.9: _"}},
    // Bytes that only a byte string can carry.
    {"NUL and high bytes outside texts",
     "a\0b \xE9"s,
     {"name \"a\" 1.0", "name \"b\" 1.1-2", "end 1.4"},
     {"Illegal character at in:1.1: ", "Illegal character at in:1.4: \xE9"}},
    {"NUL and high bytes inside texts",
     "\"a\0b\" [\xE9\0]"s,
     {"string \"a\" 1.0-4", "string \"\\xE9\" 1.6-9", "end 1.10-9"},
     {}},
    {"matched text cut to 511 bytes",
     kLongSymbol,
     {"end 1.0-600"},
     {"Illegal symbol at in:1.0-600: " + kLongSymbol.substr(0, 511)}},
};

TEST_F(ScannerTest, TokensLocationsAndConsoleLines)
{
    for (const LexCase& c : kLexCases)
    {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so without this the messages of one case would show
        // up in the next.
        host::console_clear();
        EXPECT_EQ(lexAll(c.input), c.tokens);
        EXPECT_EQ(consoleErrors(), c.console);
    }
}

// Asking again after the end must keep giving END, not fail or start over.
TEST_F(ScannerTest, EndOfInputRepeats)
{
    std::istringstream in("a");
    Scanner scanner(&in, nullptr);
    location loc;
    StructFileReaderParser::semantic_type value;
    ASSERT_EQ(scanner.lex(&value, &loc), token::FIELDNAME);
    std::free(value.stringValue);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scanner.lex(&value, &loc), token::END);
}

TEST_F(ScannerTest, LocationTextCutTo127Characters)
{
    std::istringstream in("#");
    Scanner scanner(&in, nullptr);
    const std::string name(200, 'n');
    location loc;
    loc.initialize(&name);
    StructFileReaderParser::semantic_type value;
    EXPECT_EQ(scanner.lex(&value, &loc), token::END);
    // The name and ":1.0" make 204 characters, so the cut at 127 leaves only part of the name and
    // loses line and column. The offending text after it is still printed.
    const std::string place = (name + ":1.0").substr(0, 127);
    EXPECT_EQ(consoleErrors(), std::vector<std::string>{"Illegal character at " + place + ": #"});
}

// Two letters from A to P make one byte, the first being the high half: AB is 0*16+1 = 1, PP is
// 15*16+15 = 255 and AA is 0. Six letters therefore give three bytes.
TEST_F(ScannerTest, DecodeFromAlpha)
{
    int n = -1;
    char* bytes = decodeFromAlpha(reinterpret_cast<const unsigned char*>("ABPPAA"), 6, &n);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFF);
    EXPECT_EQ(bytes[2], '\0');
    // A zero byte follows the data and is not counted in n; bytes[2] is decoded data that happens
    // to be zero.
    EXPECT_EQ(bytes[3], '\0');
    std::free(bytes);

    // 3 is refused for being odd; -2 is even, so it shows that negative lengths are refused too.
    // Both set n to 0 and report the length.
    for (int length : {3, -2})
    {
        host::console_clear();
        n = -1;
        EXPECT_EQ(decodeFromAlpha(reinterpret_cast<const unsigned char*>("ABC"), length, &n),
                  nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(consoleErrors(),
                  std::vector<std::string>{"Bad length for decoding:" + std::to_string(length)});
    }
}

} // namespace
