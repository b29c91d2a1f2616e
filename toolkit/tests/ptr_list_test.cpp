/*
 * Pins down the rules of PtrList, whose head node exists even when the list is empty. A null item
 * marks a free slot: append fills the first one it meets and adds a node only when there is none.
 * remove and clear leave the elements alone, while deleteAll destroys them from the last to the
 * first. NamedObj, the base of the logged elements, is checked for keeping its own copy of its
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/NamedObj.h"
#include "toolkit/PtrList.h"

namespace
{

// An element that logs its own destruction.
struct Logged : NamedObj
{
    Logged(const char* name, std::vector<std::string>* log) : NamedObj(name), log(log) {}
    ~Logged() override { log->push_back(name); }
    std::vector<std::string>* log;
};

// Null items are kept in the result, so an emptied list reads as one nullptr and not as an empty
// vector.
std::vector<int*> items(PtrList<int>& list)
{
    std::vector<int*> out;
    for (PtrListNode<int>* n = list.first(); n != nullptr; n = n->next)
        out.push_back(n->item);
    return out;
}

} // namespace

TEST(PtrList, AppendFillsTheHeadThenAddsNodes)
{
    int a = 1, b = 2, c = 3;
    PtrList<int> list;
    EXPECT_EQ(list.append(&a), list.first());
    EXPECT_EQ(list.first()->next, nullptr);
    PtrListNode<int>* second = list.append(&b);
    EXPECT_EQ(list.first()->next, second);
    list.append(&c);
    EXPECT_EQ(items(list), (std::vector<int*>{&a, &b, &c}));
}

TEST(PtrList, ClearEmptiesAndTheNextAppendReusesTheHead)
{
    int a = 1, b = 2, c = 3;
    PtrList<int> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.clear();
    EXPECT_EQ(list.first()->item, nullptr);
    EXPECT_EQ(list.first()->next, nullptr);
    // The elements are locals, so clear may only forget them; their values must be unchanged.
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.append(&b), list.first());
    EXPECT_EQ(items(list), (std::vector<int*>{&b}));
}

TEST(PtrList, AppendFillsTheFirstFreeSlot)
{
    int a = 1, b = 2, c = 3, d = 4;
    PtrList<int> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.first()->item = nullptr; // a free head before a filled node
    EXPECT_EQ(list.append(&d), list.first());
    // With d in the head again, the second node is the only free slot, so a lands between d and c.
    list.first()->next->item = nullptr;
    list.append(&a);
    EXPECT_EQ(items(list), (std::vector<int*>{&d, &a, &c}));
}

TEST(PtrList, PrependPutsTheItemInFront)
{
    int a = 1, b = 2, c = 3;
    PtrList<int> list;
    list.prepend(&a);
    // The first prepend uses the free head; a new node in front would leave an empty one behind
    // it.
    EXPECT_EQ(list.first()->next, nullptr);
    list.prepend(&b);
    list.prepend(&c);
    EXPECT_EQ(items(list), (std::vector<int*>{&c, &b, &a}));
    list.append(&a);
    EXPECT_EQ(items(list).size(), 4u);
}

TEST(PtrList, RemoveUnlinksTheItemWhereverItIs)
{
    int a = 1, b = 2, c = 3, absent = 4;
    // Covers the head, a middle node and the last node. Removing the head must leave the next item
    // in first(), as there is no node before it to relink.
    const struct
    {
        int* removed;
        std::vector<int*> left;
    } cases[] = {{&a, {&b, &c}}, {&b, {&a, &c}}, {&c, {&a, &b}}};
    for (const auto& t : cases)
    {
        PtrList<int> list;
        list.append(&a);
        list.append(&b);
        list.append(&c);
        EXPECT_TRUE(list.remove(t.removed));
        EXPECT_EQ(items(list), t.left);
        EXPECT_FALSE(list.remove(&absent));
        EXPECT_FALSE(list.remove(nullptr));
    }
    PtrList<int> one;
    one.append(&a);
    EXPECT_TRUE(one.remove(&a));
    EXPECT_EQ(items(one), (std::vector<int*>{nullptr}));
    // The head now holds null, and the item removed before must not be found again.
    EXPECT_FALSE(one.remove(&a));
}

TEST(PtrList, DeleteAllDestroysTheLastElementFirst)
{
    std::vector<std::string> log;
    {
        PtrList<NamedObj> list;
        list.append(new Logged("A", &log));
        list.append(new Logged("B", &log));
        list.append(new Logged("C", &log));
        // Adds an entry with nothing to destroy, which deleteAll has to pass over.
        list.append(nullptr);
        list.deleteAll();
        EXPECT_EQ(list.first()->item, nullptr);
        EXPECT_EQ(list.first()->next, nullptr);
    }
    // Three entries also show that the list's own destructor, run at the end of the scope,
    // destroys nothing a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(NamedObj, OwnsACopyOfItsName)
{
    char text[] = "drone";
    NamedObj named(text);
    // Changing the caller's buffer afterwards would show in the name if only the pointer had been
    // kept.
    text[0] = 'X';
    EXPECT_STREQ(named.name, "drone");
    EXPECT_NE(named.name, text);
    NamedObj unnamed(nullptr);
    EXPECT_EQ(unnamed.name, nullptr);
}
