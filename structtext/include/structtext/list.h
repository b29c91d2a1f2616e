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

    // Fills the sentinel and links a new one after it.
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
    // The sentinel at the end, or null (with a console error) when the chain is
    // broken by a filled node that has no successor.
    list* sentinel();
    // Stores item in the sentinel s and returns the new sentinel after it.
    static list* fill(list* s, void* item);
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
