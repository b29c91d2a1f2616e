#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "TreeText.h"
#include "host/runtime.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdvs.h"

using structFileReader::StructFileReaderDriver;

namespace
{

class ParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The console echoes to standard error, where the syntax errors go too.
        host::set_console_echo({});
        host::console_clear();
    }

    // Parses text and returns what reached standard error.
    std::string parse(const std::string& text, const std::string& streamName, bool* accepted)
    {
        testing::internal::CaptureStderr();
        *accepted = driver.parse_string(text, streamName);
        return testing::internal::GetCapturedStderr();
    }

    StructFileReaderDriver driver;
};

struct TreeCase
{
    const char* input;
    const char* tree;
};

const std::vector<TreeCase> kTreeCases = {
    {"a { }", "a{}"},
    {"a { b { } }", "a{b{}}"},
    {"a { x = 1 y = 2.5 z = \"t\" }", "a{x=1 y=2.5r z=\"t\"}"},
    {"a { x = - 7 y = -2.5 z = 0x1F w = b101 }", "a{x=-7 y=-2.5r z=31 w=5}"},
    // Adjacent text pieces of any kind join; a piece that failed to decode is empty.
    {"a { x = \"p\" [q] @[ABAC] }", "a{x=\"pq\\x01\\x02\"}"},
    {"a { x = \"a\" @[ABC] y = @[ABC] \"t\" z = @[ABC] w = \"\" }",
     "a{x=\"a\" y=\"t\" z=null w=\"\"}"},
    // A name without a value is a null text.
    {"a { x = }", "a{x=null}"},
    {"a { x = y = 1 }", "a{x=null y=1}"},
    // File order is kept and names may repeat, at every depth.
    {"a { x = 1 b { x = 2 c { } x = [3] } x = 4 b { } }", "a{x=1 b{x=2 c{} x=\"3\"} x=4 b{}}"},
    {"/* head */\ntop {\n\tp[1] = 1\n\tp[2] = [two\nlines]\n}\n",
     "top{p[1]=1 p[2]=\"two\\x0Alines\"}"},
    // A lexical error leaves its text out but does not fail the parse.
    {"a { x = 12ab y = 1 }", "a{x=null y=1}"},
};

TEST_F(ParserTest, TextsGiveTrees)
{
    for (const TreeCase& c : kTreeCases)
    {
        SCOPED_TRACE(c.input);
        bool accepted = false;
        EXPECT_EQ(parse(c.input, "TAALS", &accepted), "");
        ASSERT_TRUE(accepted);
        ASSERT_NE(driver.result, nullptr);
        ASSERT_TRUE(driver.result->isStruct());
        EXPECT_EQ(treeText(driver.result), c.tree);
        delete driver.result;
        driver.result = nullptr;
    }
}

TEST_F(ParserTest, LexicalErrorsGoToTheConsole)
{
    bool accepted = false;
    EXPECT_EQ(parse("a { x = 12ab y = @[ABC] }", "TAALS", &accepted), "");
    EXPECT_TRUE(accepted);
    delete driver.result;
    std::vector<std::string> lines;
    for (const host::ConsoleLine& line : host::console_lines())
    {
        EXPECT_EQ(line.kind, host::ConsoleLine::Error);
        lines.push_back(line.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Illegal symbol at TAALS:1.8-11: 12ab",
                                               "Bad length for decoding:3"}));
}

TEST_F(ParserTest, QuietParseReportsLexicalErrorsWithoutTheirText)
{
    driver.quiet = true;
    // A raw text longer than the scanner's buffer makes it grow the buffer mid-token.
    const std::string secret(40000, 's');
    bool accepted = false;
    EXPECT_EQ(
        parse("a { x = 12ab y = [" + secret + "] z = \"" + secret + "\n}", "anything", &accepted),
        "");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(treeText(driver.result), "a{x=null y=\"" + secret + "\" z=null}");
    delete driver.result;
    std::vector<std::string> lines;
    for (const host::ConsoleLine& line : host::console_lines())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Illegal symbol at anything:1.8-11",
                                               "Unterminated string at anything:1.40024-80024"}));
}

struct ErrorCase
{
    const char* input;
    const char* stream;
    const char* line;
};

// Each place where the grammar can fail, with the forms of the end-of-file location.
const std::vector<ErrorCase> kErrorCases = {
    // Before the top-level name.
    {"", "TAALS", "TAALS:1.0: syntax error, unexpected end of file, expecting field name"},
    {"  /* c */  ", "TAALS",
     "TAALS:1.11-10: syntax error, unexpected end of file, expecting field name"},
    {"\n", "TAALS", "TAALS:2.0: syntax error, unexpected end of file, expecting field name"},
    {"= 1", "anything", "anything:1.0: syntax error, unexpected =, expecting field name"},
    // After the top-level name.
    {"a = 1", "anything", "anything:1.2: syntax error, unexpected =, expecting {"},
    {"a", "anything", "anything:1.1-0: syntax error, unexpected end of file, expecting {"},
    // After the top-level block.
    {"a { } b { }", "anything",
     "anything:1.6: syntax error, unexpected field name, expecting end of file"},
    {"a { x = 1 } }", "TAALS", "TAALS:1.12: syntax error, unexpected }, expecting end of file"},
    // Inside a block, where an element or the closing brace may stand.
    {"a { = 1 }", "anything", "anything:1.4: syntax error, unexpected =, expecting }"},
    {"a { b = 1", "anything", "anything:1.9-8: syntax error, unexpected end of file, expecting }"},
    {"a { x = = 1 }", "anything", "anything:1.8: syntax error, unexpected =, expecting }"},
    {"a { x = \"t\" 5 }", "anything",
     "anything:1.12: syntax error, unexpected integer, expecting }"},
    // After a name inside a block.
    {"a { b }", "anything", "anything:1.6: syntax error, unexpected }, expecting { or ="},
    {"a {\n  b\n}", "anything", "anything:3.0: syntax error, unexpected }, expecting { or ="},
    {"a { b 2.5 }", "TAALS", "TAALS:1.6-8: syntax error, unexpected double, expecting { or ="},
    // The token after a lexical error starts at the offending text.
    {"a { b #}", "anything", "anything:1.6-7: syntax error, unexpected }, expecting { or ="},
    // After a minus sign.
    {"a { x = -\"t\" }", "anything",
     "anything:1.9-11: syntax error, unexpected string, expecting integer or double"},
    {"a { x = - }", "TAALS", "TAALS:1.10: syntax error, unexpected }, expecting integer or double"},
};

TEST_F(ParserTest, SyntaxErrorsGoToStandardError)
{
    for (const ErrorCase& c : kErrorCases)
    {
        SCOPED_TRACE(c.input);
        bool accepted = true;
        EXPECT_EQ(parse(c.input, c.stream, &accepted), std::string(c.line) + "\n");
        EXPECT_FALSE(accepted);
        EXPECT_EQ(driver.result, nullptr);
    }
}

TEST_F(ParserTest, SyntaxErrorAfterSeveralFieldsKeepsTheEarlierResult)
{
    bool accepted = false;
    parse("a { x = 1 }", "TAALS", &accepted);
    ASSERT_TRUE(accepted);
    _fdv* const earlier = driver.result;

    // Everything held when the error comes must be freed: the sanitizer run checks it.
    const std::string text =
        "b { x = 1 y = \"s\" c { z = [r] d { } w = @[ABAB] } v = -2.5 u = \"p\" [q] t }";
    const std::string line = "TAALS:1." + std::to_string(text.rfind('}')) +
                             ": syntax error, unexpected }, expecting { or =\n";
    EXPECT_EQ(parse(text, "TAALS", &accepted), line);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(driver.result, earlier);
    EXPECT_EQ(treeText(driver.result), "a{x=1}");
    delete earlier;
}

TEST_F(ParserTest, TwoParsesGiveIndependentTrees)
{
    ASSERT_TRUE(driver.parse_string("a { x = 1 s = [t] }", "TAALS"));
    _fdv* const first = driver.result;
    ASSERT_TRUE(driver.parse_string("a { x = 2 s = [u] }", "TAALS"));
    _fdv* const second = driver.result;
    ASSERT_NE(first, second);
    delete first;
    EXPECT_EQ(treeText(second), "a{x=2 s=\"u\"}");
    delete second;
}

TEST_F(ParserTest, Files)
{
    const std::string path = testing::TempDir() + "structtext_parser_test.txt";
    {
        std::ofstream out(path);
        out << "a {\n\tx = 1\n}\n";
    }
    ASSERT_TRUE(driver.parse_file(path));
    EXPECT_EQ(treeText(driver.result), "a{x=1}");
    delete driver.result;
    driver.result = nullptr;
    std::remove(path.c_str());

    // A file that cannot be opened reads as an empty text.
    const std::string missing = testing::TempDir() + "structtext_no_such_file.txt";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(driver.parse_file(missing));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              missing + ":1.0: syntax error, unexpected end of file, expecting field name\n");
    EXPECT_EQ(driver.stream_name, missing);
}

// A stream buffer whose reading fails, as a broken file would.
class FailingBuffer : public std::streambuf
{
protected:
    int_type underflow() override { throw std::runtime_error("read failed"); }
};

TEST_F(ParserTest, ScannerFailureFailsTheParseWithoutThrowing)
{
    FailingBuffer buffer;
    std::istream in(&buffer);
    bool accepted = true;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(accepted = driver.parse_stream(in, "TAALS"));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(driver.result, nullptr);
    EXPECT_EQ(driver.scanner, nullptr);
}

TEST_F(ParserTest, RealsReadTheSameUnderADecimalCommaLocale)
{
    setenv("LOCPATH", STRUCTTEXT_TEST_LOCALES, 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        unsetenv("LOCPATH");
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "no locale with a decimal comma";
    }
    // The locale really reads a decimal comma.
    ASSERT_EQ(std::strtod("2.5", nullptr), 2.0);

    const bool accepted = driver.parse_string("a { x = 2.5 y = 1.25e-1 }", "TAALS");
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(treeText(driver.result), "a{x=2.5r y=0.125r}");
    delete driver.result;
}

// Numbers grouped by thousands, as some locales write them: 1.234 for 1234.
class ThousandsGrouping : public std::numpunct<char>
{
protected:
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// A host may make such a locale the global one of its streams.
TEST_F(ParserTest, LocationsPrintPlainNumbersUnderAGroupingLocale)
{
    const std::locale grouping(std::locale::classic(), new ThousandsGrouping);
    const std::locale before = std::locale::global(grouping);
    const std::locale errBefore = std::cerr.imbue(grouping);

    const std::string text = "a {" + std::string(1200, '\n') + std::string(1500, ' ') + "#b }";
    bool accepted = true;
    const std::string line = parse(text, "TAALS", &accepted);
    std::cerr.imbue(errBefore);
    std::locale::global(before);

    EXPECT_FALSE(accepted);
    EXPECT_EQ(line, "TAALS:1201.1503: syntax error, unexpected }, expecting { or =\n");
    ASSERT_EQ(host::console_lines().size(), 1u);
    EXPECT_EQ(host::console_lines()[0].text, "Illegal character at TAALS:1201.1500: #");
}

} // namespace
