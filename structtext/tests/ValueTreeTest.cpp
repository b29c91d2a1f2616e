/*
 * Checks the value tree from the bottom up: first the list that holds children, then blocks and
 * typed leaves, then the byte and text helpers. Lists only refer to their items, so the list tests
 * can use addresses of local ints, whereas a block owns its children and frees them when deleted.
 * Queries on a block hand out pointers into the tree, valid until the block is deleted. Out values
 * are preset to something recognisable, so that a test can tell "written with zero or null" from
 * "left alone".
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "TreeText.h"
#include "host/runtime.h"
#include "structtext/_fdvs.h"
#include "structtext/_fdvti.h"
#include "structtext/_fdvtr.h"
#include "structtext/_fdvts.h"
#include "structtext/_strd.h"
#include "structtext/list.h"
#include "structtext/strutil.h"

namespace
{

// Owned records that a copy would free twice.
static_assert(!std::is_copy_constructible_v<list> && !std::is_copy_assignable_v<list>);
static_assert(!std::is_copy_constructible_v<_fdv> && !std::is_copy_assignable_v<_fdv>);
static_assert(!std::is_copy_constructible_v<_strd> && !std::is_copy_assignable_v<_strd>);
// Tree nodes are named objects like every other named model object.
static_assert(std::is_base_of_v<NamedObj, _fdv>);

class ValueTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests compare the complete console log, so each one starts with an empty log.
        host::set_console_echo({});
        host::console_clear();
    }
};

// Stops at the node without a successor and leaves it out, even if it holds an item. Null items
// before that node are kept in the result.
std::vector<void*> items(const list& l)
{
    std::vector<void*> out;
    for (const list* node = &l; node->next != nullptr; node = node->next)
        out.push_back(node->item);
    return out;
}

// Every list ends in one empty node.
void expectSentinel(const list& l)
{
    const list* node = &l;
    while (node->next != nullptr)
        node = node->next;
    EXPECT_EQ(node->item, nullptr);
}

TEST_F(ValueTreeTest, ListOperations)
{
    // Only the addresses matter; the ints are never read.
    int a, b, c;
    list empty;
    // An empty list is a single node with neither item nor successor, not a null pointer.
    EXPECT_EQ(empty.next, nullptr);
    EXPECT_EQ(empty.item, nullptr);
    empty.deleteItems();
    EXPECT_EQ(empty.next, nullptr);

    list prepended;
    prepended.prepend(&a);
    prepended.prepend(&b);
    prepended.prepend(&c);
    EXPECT_EQ(items(prepended), (std::vector<void*>{&c, &b, &a}));
    expectSentinel(prepended);

    list appended;
    appended.append(&a);
    appended.append(&b);
    appended.append(&c);
    EXPECT_EQ(items(appended), (std::vector<void*>{&a, &b, &c}));
    expectSentinel(appended);

    list all;
    all.appendAll(empty);
    EXPECT_TRUE(items(all).empty());
    all.append(&c);
    // Adds the items to all without taking them from appended, so both lists refer to the same
    // items afterwards.
    all.appendAll(appended);
    EXPECT_EQ(items(all), (std::vector<void*>{&c, &a, &b, &c}));
    EXPECT_EQ(items(appended), (std::vector<void*>{&a, &b, &c}));
    expectSentinel(all);
    EXPECT_TRUE(host::console_lines().empty());
}

TEST_F(ValueTreeTest, AppendToABrokenListAddsNothing)
{
    int a, b, c;
    list broken;
    broken.item = &a; // a filled node without a successor
    broken.append(&b);
    // One message per item appended, none when there is nothing to append.
    list two;
    two.append(&b);
    two.append(&c);
    // Two items give two messages, which with the one from append makes the three expected below;
    // the empty list adds none.
    broken.appendAll(two);
    broken.appendAll(list());
    list out;
    out.item = &a;
    _fdvs block("top", nullptr);
    // out is broken in the same way, but the block has no field named x, so nothing is appended
    // and no message is added.
    block.collectFields("x", out);
    out.item = nullptr;
    EXPECT_EQ(broken.next, nullptr);
    EXPECT_EQ(broken.item, &a);
    const std::vector<host::ConsoleLine> lines = host::console_lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const host::ConsoleLine& line : lines)
    {
        EXPECT_EQ(line.kind, host::ConsoleLine::Error);
        EXPECT_EQ(line.text, "Error in list::append, no next for common element");
    }
    broken.item = nullptr;
}

TEST_F(ValueTreeTest, AppendFillsAnEmptiedNodeAndKeepsTheRest)
{
    int a, b, c, d;
    list l;
    l.append(&a);
    // The list is now null, a, end. The next append fills the first node without an item, so b
    // lands before a rather than after it.
    l.prepend(nullptr); // an empty node before a
    l.append(&b);
    EXPECT_EQ(items(l), (std::vector<void*>{&b, &a}));

    list holes;
    holes.append(&d);
    holes.prepend(nullptr);
    holes.prepend(&c);
    ASSERT_EQ(items(holes), (std::vector<void*>{&c, nullptr, &d}));
    list all;
    // The empty node between c and d is not carried over: three nodes before the end become two in
    // all.
    all.appendAll(holes);
    EXPECT_EQ(items(all), (std::vector<void*>{&c, &d}));
    expectSentinel(all);
    EXPECT_TRUE(host::console_lines().empty());
}

// A block x=1 y=2.5 s="t" n=null b{} x=[second], built as the parser builds it.
_fdvs* sampleBlock()
{
    // The nodes are allocated with new because the block takes them over and deletes them. The
    // list itself ends with this function. The name x occurs twice, first as an integer and then
    // as a text, and the last child has no name.
    list children;
    children.append(new _fdvti("x", 1));
    children.append(new _fdvtr("y", 2.5));
    children.append(new _fdvts("s", "t"));
    children.append(new _fdvts("n", nullptr));
    children.append(new _fdvs("b", nullptr));
    children.append(new _fdvts("x", "second"));
    children.append(new _fdvti(nullptr, 9));
    return new _fdvs("top", &children);
}

TEST_F(ValueTreeTest, BlockTakesChildrenInOrder)
{
    _fdvs* top = sampleBlock();
    EXPECT_EQ(treeText(top), "top{x=1 y=2.5r s=\"t\" n=null b{} x=\"second\" (unnamed)=9}");
    EXPECT_TRUE(top->isStruct());
    EXPECT_FALSE(top->isTerminal());
    delete top; // the sanitizer run checks that every node is freed exactly once
}

TEST_F(ValueTreeTest, StructQueries)
{
    _fdvs* top = sampleBlock();

    // With a repeated name the first child in order is found.
    _fdv* x = top->findField("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(treeText(x), "x=1");
    EXPECT_EQ(top->findField("X"), nullptr);
    // A null name finds nothing, even though the block has a child without a name.
    EXPECT_EQ(top->findField(nullptr), nullptr);

    list xs;
    top->collectFields("x", xs);
    ASSERT_EQ(items(xs).size(), 2u);
    EXPECT_EQ(items(xs)[0], x);
    EXPECT_EQ(treeText(static_cast<_fdv*>(items(xs)[1])), "x=\"second\"");

    // Gives the out pointer a non-null start, so that the null written on failure can be seen.
    _fdvti marker("marker", 0);
    _fdvt* terminal = &marker;
    EXPECT_TRUE(top->getTerminal("y", &terminal));
    EXPECT_TRUE(terminal->isReal());
    terminal = &marker;
    EXPECT_FALSE(top->getTerminal("b", &terminal));
    EXPECT_EQ(terminal, nullptr);

    _fdvs* block = top;
    EXPECT_TRUE(top->getStruct("b", &block));
    EXPECT_EQ(treeText(block), "b{}");
    // The field x exists but is a leaf, so the call fails and clears the pointer.
    EXPECT_FALSE(top->getStruct("x", &block));
    EXPECT_EQ(block, nullptr);

    // A missing name leaves the out value alone; the wrong kind writes it.
    char unchanged[] = "m";
    char* text = unchanged;
    EXPECT_FALSE(top->getString("missing", &text));
    EXPECT_EQ(text, unchanged);
    // The lookup stops at the first x, the integer, and does not go on to the later x that holds a
    // text.
    EXPECT_FALSE(top->getString("x", &text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(top->getString("s", &text));
    EXPECT_STREQ(text, "t");
    // A null text is still a text: the call succeeds and yields null, so callers must check the
    // pointer as well as the result.
    EXPECT_TRUE(top->getString("n", &text));
    EXPECT_EQ(text, nullptr);

    long number = 77;
    EXPECT_FALSE(top->getLong("missing", &number));
    EXPECT_EQ(number, 77);
    // A block leaves the number alone, just like a missing name. Only a leaf of the wrong kind,
    // such as s below, sets it to 0.
    EXPECT_FALSE(top->getLong("b", &number));
    EXPECT_EQ(number, 77);
    EXPECT_FALSE(top->getLong("s", &number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(top->getLong("x", &number));
    EXPECT_EQ(number, 1);

    delete top;
}

struct Getters
{
    bool intOk, longOk, floatOk, doubleOk, stringOk;
    int i;
    long l;
    float f;
    double d;
    const char* s;
};

// Calls each getter on one leaf. The presets, -1 and "m", differ from the 0 or null that a
// refusing getter writes, so an untouched value would show.
Getters readAll(const _fdvt& t)
{
    Getters g;
    g.i = -1;
    g.l = -1;
    g.f = -1.0f;
    g.d = -1.0;
    // Static, because the returned struct may still point to it after the function ends.
    static char unchanged[] = "m";
    char* s = unchanged;
    g.intOk = t.getInt(&g.i);
    g.longOk = t.getLong(&g.l);
    g.floatOk = t.getFloat(&g.f);
    g.doubleOk = t.getDouble(&g.d);
    g.stringOk = t.getString(&s);
    g.s = s;
    return g;
}

// An integer can be read as any of the number types, a real only as float or double, and a text
// only as a text. Each refused read returns false and sets its out value to 0 or null.
TEST_F(ValueTreeTest, GetterMatrix)
{
    _fdvti integer("i", -3);
    _fdvtr real("r", 0.1);
    _fdvts text("s", "abc");

    const Getters gi = readAll(integer);
    EXPECT_TRUE(gi.intOk && gi.longOk && gi.floatOk && gi.doubleOk);
    EXPECT_FALSE(gi.stringOk);
    EXPECT_EQ(gi.i, -3);
    EXPECT_EQ(gi.l, -3);
    EXPECT_EQ(gi.f, -3.0f);
    EXPECT_EQ(gi.d, -3.0);
    EXPECT_EQ(gi.s, nullptr);

    const Getters gr = readAll(real);
    EXPECT_FALSE(gr.intOk || gr.longOk || gr.stringOk);
    EXPECT_TRUE(gr.floatOk && gr.doubleOk);
    EXPECT_EQ(gr.i, 0);
    EXPECT_EQ(gr.l, 0);
    // The stored double is narrowed to float, which gives the same value as the literal 0.1f.
    EXPECT_EQ(gr.f, 0.1f);
    EXPECT_EQ(gr.d, 0.1);
    EXPECT_EQ(gr.s, nullptr);

    const Getters gs = readAll(text);
    EXPECT_FALSE(gs.intOk || gs.longOk || gs.floatOk || gs.doubleOk);
    EXPECT_TRUE(gs.stringOk);
    EXPECT_EQ(gs.i, 0);
    EXPECT_EQ(gs.l, 0);
    EXPECT_EQ(gs.f, 0.0f);
    EXPECT_EQ(gs.d, 0.0);
    EXPECT_EQ(gs.s, text.text); // the node's own text, not a copy

    const _fdvt* kinds[] = {&integer, &real, &text};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(kinds[k]->isTerminal());
        EXPECT_FALSE(kinds[k]->isStruct());
        EXPECT_EQ(kinds[k]->isInt(), k == 0);
        EXPECT_EQ(kinds[k]->isReal(), k == 1);
        EXPECT_EQ(kinds[k]->isString(), k == 2);
    }
}

TEST_F(ValueTreeTest, NodesCopyTheirTexts)
{
    char name[] = "n";
    char value[] = "v";
    _fdvts node(name, value);
    // Changing the caller's buffers after construction must not reach the node.
    name[0] = 'x';
    value[0] = 'x';
    EXPECT_STREQ(node.name, "n");
    EXPECT_STREQ(node.text, "v");

    _fdvts unnamed(nullptr, nullptr);
    EXPECT_EQ(unnamed.name, nullptr);
    EXPECT_EQ(unnamed.text, nullptr);
}

TEST_F(ValueTreeTest, ByteStrings)
{
    // The zero in the middle shows that the length, not a terminator, decides how many bytes are
    // kept.
    const unsigned char bytes[] = {'a', 0, 'b'};
    _strd s(bytes, 3);
    ASSERT_EQ(s.length, 3);
    EXPECT_EQ(std::memcmp(s.bytes, bytes, 3), 0);
    char* text = s.toCString();
    // Four bytes are compared: the three of the data and the terminator that toCString adds. Read
    // as a C string, the result ends at the inner zero, as the next check shows.
    EXPECT_EQ(std::memcmp(text, "a\0b\0", 4), 0);
    EXPECT_STREQ(text, "a");
    // The size is passed explicitly, since strlen would give 1 here and leave the b in place.
    secureZero(text, 4);
    EXPECT_EQ(std::memcmp(text, "\0\0\0\0", 4), 0);
    std::free(text);

    // A negative length counts as 0, and toCString still returns an allocated empty string that
    // must be freed.
    _strd negative(bytes, -5);
    EXPECT_EQ(negative.length, 0);
    char* none = negative.toCString();
    EXPECT_STREQ(none, "");
    std::free(none);

    // Without source bytes the content is filled with zeros.
    _strd zeros(nullptr, 4);
    EXPECT_EQ(std::memcmp(zeros.bytes, "\0\0\0\0", 4), 0);
}

TEST_F(ValueTreeTest, TrimAndTrimdup)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Bytes from 0x80 up, such as 0xE9, must survive at either end, while the control byte 0x01 is
    // cut off like a blank.
    const Case cases[] = {
        {"\t ab c \n", "ab c"}, {"ab\xE9", "ab\xE9"}, {"\xE9 ", "\xE9"}, {"   ", ""}, {"", ""},
        {"\x01x\x20", "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        // trim gets a writable copy, because it takes a buffer it may change; trimdup reads the
        // literal and returns a new string to free.
        std::string buffer = c.in;
        EXPECT_STREQ(trim(&buffer[0]), c.out);
        char* copy = trimdup(c.in);
        EXPECT_STREQ(copy, c.out);
        std::free(copy);
    }
    EXPECT_EQ(trim(nullptr), nullptr);
    EXPECT_EQ(trimdup(nullptr), nullptr);
}

TEST_F(ValueTreeTest, LocalStrsep)
{
    char text[] = "a,b;c";
    char* cursor = text;
    EXPECT_STREQ(local_strsep(&cursor, ","), "a");
    // Only the comma separates here, so the semicolon stays in the piece. After the last piece the
    // cursor is null, and a further call returns null, which can end a loop.
    EXPECT_STREQ(local_strsep(&cursor, ","), "b;c");
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(local_strsep(&cursor, ","), nullptr);

    // A fresh array, because splitting works inside the text and has already cut up the first one.
    char set[] = "a,b;c";
    cursor = set;
    EXPECT_STREQ(local_strsep(&cursor, ";,"), "a");
    EXPECT_STREQ(local_strsep(&cursor, ";,"), "b");
    EXPECT_STREQ(local_strsep(&cursor, ";,"), "c");
    EXPECT_EQ(cursor, nullptr);

    char whole[] = "a,b";
    cursor = whole;
    // With no separators the whole text is one piece.
    EXPECT_STREQ(local_strsep(&cursor, ""), "a,b");
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(ValueTreeTest, XAssertReportsAndReturns)
{
    XAssert_hard(true, "fine", "f.cpp", 1);
    // The condition text holds %s and must come out unchanged, so it cannot be used as a format.
    // The call returns after reporting, and the true condition before it logs nothing.
    XAssert_hard(false, "n > 0 && %s", "f.cpp", 12);
    const std::vector<host::ConsoleLine> lines = host::console_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, host::ConsoleLine::Error);
    EXPECT_EQ(lines[0].text, "XAssert failed in f.cpp:12 ==> n > 0 && %s");
}

} // namespace
