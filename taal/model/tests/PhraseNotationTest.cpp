#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ModelText.h"
#include "taal/DefinitionLists.h"
#include "taal/ParsedBeatSequence.h"
#include "taal/TaalReaderDriver.h"

using namespace taaltest;
using testsupport::errorLines;
using Strings = std::vector<std::string>;

namespace
{

// "label: bol bol/step -; bol", as the notation would write the parse.
std::string parseText(const ParsedBeatSequence& parse)
{
    std::string out;
    forEachItem<ParsedBeat>(
        &parse.beats,
        [&](ParsedBeat* beat)
        {
            if (!out.empty())
                out += "; ";
            if (beat->label != nullptr)
                out += std::string(beat->label) + ": ";
            std::string bols;
            forEachItem<ParsedBol>(&beat->bols,
                                   [&](ParsedBol* bol)
                                   {
                                       if (!bols.empty())
                                           bols += " ";
                                       bols += bol->rest ? "-" : bol->name;
                                       if (bol->step != 0.0f)
                                       {
                                           char step[32];
                                           std::snprintf(step, sizeof step, "/%g", bol->step);
                                           bols += step;
                                       }
                                   });
            out += bols + (beat->count == itemCount(&beat->bols) ? "" : " (count?)");
        });
    return out;
}

class PhraseNotationTest : public ::testing::Test
{
protected:
    void SetUp() override { quietConsole(); }

    // Parses under the stream name "p", returning what reached standard error.
    std::string parse(const std::string& content, bool* accepted)
    {
        testing::internal::CaptureStderr();
        *accepted = driver.parse_string(content, "p");
        return testing::internal::GetCapturedStderr();
    }

    TaalReaderDriver driver;
};

struct GoodCase
{
    const char* content;
    const char* parse;
    Strings console; // lexical errors
};

const std::vector<GoodCase> kGood = {
    {"dha ge ; - na", "dha ge; - na", {}},
    {"sam: dha dhin/-6 -", "sam: dha dhin/-6 -", {}},
    {"dha/+3", "dha/3", {}},
    {"dha / 3 ;\tna/1.5", "dha/3; na/1.5", {}},
    {"dha- ge", "dha- ge", {}},
    {"dha - ge", "dha - ge", {}},
    {"dha-ge __x9 t_2", "dha-ge __x9 t_2", {}},
    {"/* a **/ b */ dha /**/ na\n/* two\nlines */ ta", "dha na ta", {}},
    // Numbers have no exponent: "1.5e3" is 1.5 and the name e3.
    {"dha/1.5e3", "dha/1.5 e3", {}},
    {"dha/1e3", "dha/3", {"Illegal symbol at p:1.4-5: 1e"}},
    {"dha # ge", "dha ge", {"Illegal character at p:1.4: #"}},
    // A token after dropped text begins at the dropped text.
    {"/***/dha",
     "dha",
     {"Comments not closed or opened properly at p:1.0-1: /*", "Illegal character at p:1.0-2: *",
      "Comments not closed or opened properly at p:1.0-4: */"}},
};

TEST_F(PhraseNotationTest, ContentsParseToBeats)
{
    for (const GoodCase& c : kGood)
    {
        SCOPED_TRACE(c.content);
        quietConsole();
        bool accepted = false;
        EXPECT_EQ(parse(c.content, &accepted), "");
        ASSERT_TRUE(accepted);
        std::unique_ptr<ParsedBeatSequence> result(driver.result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(parseText(*result), c.parse);
        EXPECT_EQ(result->divisions, 1);
        EXPECT_EQ(errorLines(), c.console);
    }
}

struct BadCase
{
    const char* content;
    const char* line; // on standard error
};

const std::vector<BadCase> kBad = {
    {"dha/", "p:1.4-3: syntax error, unexpected end of file, expecting - or + or float"},
    {"dha;", "p:1.4-3: syntax error, unexpected end of file, expecting - or field name"},
    {"", "p:1.0: syntax error, unexpected end of file, expecting - or field name"},
    {"12: dha", "p:1.0-1: syntax error, unexpected float, expecting - or field name"},
    {"sam: ; dha", "p:1.5: syntax error, unexpected ;, expecting - or field name"},
    {"dha/ge", "p:1.4-5: syntax error, unexpected field name, expecting - or + or float"},
    {"dha/-ge", "p:1.5-6: syntax error, unexpected field name, expecting float"},
    {"dha dha: ge", "p:1.7: syntax error, unexpected :, expecting end of file"},
    {"- : dha", "p:1.2: syntax error, unexpected :, expecting end of file"},
    {"dha\ndha/ge", "p:2.4-5: syntax error, unexpected field name, expecting - or + or float"},
    // Lines inside a comment are not counted.
    {"/* x\n y */ dha/ge",
     "p:1.15-16: syntax error, unexpected field name, expecting - or + or float"},
};

TEST_F(PhraseNotationTest, BadContentsFailWithOneLine)
{
    for (const BadCase& c : kBad)
    {
        SCOPED_TRACE(c.content);
        bool accepted = true;
        EXPECT_EQ(parse(c.content, &accepted), std::string(c.line) + "\n");
        EXPECT_FALSE(accepted);
        EXPECT_EQ(driver.result, nullptr);
    }
}

TEST_F(PhraseNotationTest, AFailedParseLeavesNoResult)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<ParsedBeatSequence> good(parsePhraseContent("dha; ge", "p"));
    EXPECT_EQ(parsePhraseContent("dha; ge;", "p"), nullptr);
    EXPECT_EQ(parsePhraseContent(nullptr, "p"), nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(parseText(*good), "dha; ge");
}

TEST_F(PhraseNotationTest, AnOverlongSymbolIsCutInTheMessage)
{
    const std::string symbol = "1" + std::string(600, 'x');
    bool accepted = false;
    EXPECT_EQ(parse(symbol + " dha", &accepted), "");
    ASSERT_TRUE(accepted);
    delete driver.result;
    EXPECT_EQ(errorLines(), Strings{"Illegal symbol at p:1.0-600: " + symbol.substr(0, 511)});
}

} // namespace
