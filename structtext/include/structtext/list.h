// The singly linked list of the struct text reader and its value tree.
#pragma once

class _fdv;

// A list is its head node; the last node is always an empty sentinel (both fields
// null), so an empty list is a single node. The nodes after the head belong to the
// list, the items do not (only deleteItems deletes them).
class list
{
public:
    list();
    ~list();

    // Nodes are owned: a copy would free them twice.
    list(const list&) = delete;
    list& operator=(const list&) = delete;

    // Fills the first node without an item (the sentinel unless one was emptied),
    // with a sentinel after it.
    void append(void* item);
    // Puts item first.
    void prepend(void* item);
    // Appends every item of other in order; other is unchanged.
    void appendAll(const list& other);
    // Deletes every item as a T (a polymorphic type), front to back, then the nodes.
    template <class T = _fdv> void deleteItems();

    list* next;
    void* item;

private:
    // The first node from this one without an item (normally the sentinel), or
    // null (with a console error) when a filled node without a successor breaks the
    // chain before it.
    list* sentinel();
    // Stores item in s, the first node without one, with a sentinel after it.
    static void fill(list* s, void* item);
    void deleteNodes();
};

template <class T> void list::deleteItems()
{
    for (list* node = this; node != nullptr; node = node->next)
    {
        delete static_cast<T*>(node->item);
        node->item = nullptr;
    }
    deleteNodes();
}
