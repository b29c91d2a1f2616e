#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TreeText.h"
#include "host/runtime.h"
#include "structtext/ExportContext.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdvs.h"
#include "structtext/_fdvti.h"
#include "structtext/_fdvtr.h"
#include "structtext/_fdvts.h"
#include "structtext/list.h"

using structFileReader::StructFileReaderDriver;

namespace
{

std::unique_ptr<_fdv> parse(const std::string& text)
{
    StructFileReaderDriver driver;
    if (!driver.parse_string(text, "export"))
        return nullptr;
    return std::unique_ptr<_fdv>(driver.result);
}

std::string exported(_fdv& node, bool multiLine = false, int capacity = 256, int growth = 256)
{
    ExportContext context(capacity, growth, multiLine);
    node.exportAsFieldValue(context);
    EXPECT_FALSE(context.failed);
    return context.text();
}

// One child under a block "a", made by hand: texts the reader cannot make.
std::unique_ptr<_fdvs> holding(_fdv* child)
{
    list children;
    children.append(child);
    return std::make_unique<_fdvs>("a", &children);
}

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::console_clear();
    }
};

struct LayoutCase
{
    const char* tree; // as struct text
    const char* text; // exported, starting in one-line mode
};

const std::vector<LayoutCase> kLayouts = {
    {"a { x = 1 b { y = 2 } }", " a\n{\n\tx=1\n\tb { y=2 }\n}"},
    {"c { }", " c { }"},
    {"a { p = 1 q = 2 r = 3 s = 4 }", " a { p=1 q=2 r=3 s=4 }"},
    {"a { p = 1 q = 2 r = 3 s = 4 t = 5 }", " a\n{\n\tp=1\n\tq=2\n\tr=3\n\ts=4\n\tt=5\n}"},
    // The mode in force gives the prefix; the restored mode gives the newline.
    {"a { b { c { } } }", " a\n{\n\tb\n\t{\n\t\tc { }\n\t}\n}"},
    {"a { p = 1 q = 2 r = 3 s = 4 t = 5 b { } }",
     " a\n{\n\tp=1\n\tq=2\n\tr=3\n\ts=4\n\tt=5\n\tb { }\n}"},
    // Texts: raw unless they hold ']'; a line end stays raw.
    {"a { s = \"x y\" n = [two\nlines] e = \"\" }", " a { s=[x y] n=[two\nlines] e=[] }"},
    {"a { s = \"a]b\" }", " a { s=@[GBFNGC] }"},
    // Numbers: a whole real is written as an integer; beyond the reader's integers
    // it keeps a point, so that it reads back as a real and not saturated.
    {"a { r = 0.1 w = 2.0 n = -5 }", " a { r=0.10000000000000001 w=2 n=-5 }"},
    {"a { big = 3e9 huge = 1e20 neg = -2.5 }", " a { big=3000000000.0 huge=1e+20 neg=-2.5 }"},
    {"a { top = 2147483647.0 over = 2147483648.0 }", " a { top=2147483647 over=2147483648.0 }"},
    {"a { low = -2147483647.0 under = -2147483648.0 }",
     " a { low=-2147483647 under=-2147483648.0 }"},
};

TEST_F(ExportTest, Layouts)
{
    for (const LayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(c.tree);
        std::unique_ptr<_fdv> tree = parse(c.tree);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(exported(*tree), c.text);
    }
}

TEST_F(ExportTest, StartingInMultiLineModeEndsWithANewline)
{
    std::unique_ptr<_fdv> tree = parse("c { x = 1 }");
    EXPECT_EQ(exported(*tree, true), "c { x=1 }\n");
}

TEST_F(ExportTest, NullAndEmptyTextsBothWriteEmptyRawText)
{
    std::unique_ptr<_fdvs> tree = holding(new _fdvts("n", nullptr));
    tree->fields.append(new _fdvts("e", ""));
    EXPECT_EQ(exported(*tree), " a { n=[] e=[] }");
}

TEST_F(ExportTest, RoundTripsThroughTheReader)
{
    std::string long_text(200, 'q');
    long_text[150] = ']';
    const std::string rest = " e = 1.5e-7 big = 3e9 under = -2147483648.0 s = \"plain\" "
                             "t = [a\nb] u = \"" +
                             long_text +
                             "\" nested { a { b { c { x = 1 } } } y = [] } "
                             "p[1] = 1 p[2] = 2 x = 3 x = 4 }";
    std::unique_ptr<_fdv> tree = parse("top { i = 7 neg = -12 r = 0.1 w = 4.0 m = -2.0" + rest);
    ASSERT_NE(tree, nullptr);
    // The whole reals an integer holds read back as integers; the others stay reals.
    std::unique_ptr<_fdv> expected = parse("top { i = 7 neg = -12 r = 0.1 w = 4 m = -2" + rest);
    ASSERT_NE(expected, nullptr);
    // A buffer that must grow at almost every byte gives the same text.
    for (const auto& [capacity, growth] : std::vector<std::pair<int, int>>{{4096, 0}, {1, 1}})
    {
        SCOPED_TRACE(capacity);
        std::unique_ptr<_fdv> back = parse(exported(*tree, false, capacity, growth));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(treeText(back.get()), treeText(expected.get()));
    }
}

TEST_F(ExportTest, NestingDeeperThanThirtyTwoLevels)
{
    std::string text;
    for (int d = 0; d < 40; ++d)
        text += "n" + std::to_string(d) + " { ";
    text += "x = 1";
    for (int d = 0; d < 40; ++d)
        text += " }";
    std::unique_ptr<_fdv> tree = parse(text);
    ASSERT_NE(tree, nullptr);
    const std::string out = exported(*tree);
    EXPECT_EQ(out.substr(out.size() - 2), "\n}");
    std::unique_ptr<_fdv> back = parse(out);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(treeText(back.get()), treeText(tree.get()));
}

TEST_F(ExportTest, ARealThatCannotBeReadBackFailsTheExport)
{
    for (double value : {std::numeric_limits<double>::infinity(), std::nan("")})
    {
        std::unique_ptr<_fdvs> tree = holding(new _fdvtr("r", value));
        ExportContext context(16, 16, false);
        tree->exportAsFieldValue(context);
        EXPECT_TRUE(context.failed);
    }
}

TEST_F(ExportTest, CloneCopiesKindValueAndTextUnderTheNewName)
{
    _fdvts nothing("n", nullptr);
    std::unique_ptr<_fdvt> copy(nothing.clone("m"));
    EXPECT_EQ(treeText(copy.get()), "m=null");

    _fdvts text("t", "abc");
    std::unique_ptr<_fdvt> textCopy(text.clone(nullptr));
    EXPECT_EQ(textCopy->name, nullptr);
    char* copied = nullptr;
    ASSERT_TRUE(textCopy->getString(&copied));
    EXPECT_STREQ(copied, "abc");
    EXPECT_NE(copied, text.text);

    _fdvti integer("i", -3);
    _fdvtr real("r", 2.5);
    EXPECT_EQ(treeText(std::unique_ptr<_fdvt>(integer.clone("j")).get()), "j=-3");
    EXPECT_EQ(treeText(std::unique_ptr<_fdvt>(real.clone("s")).get()), "s=2.5r");
}

} // namespace
