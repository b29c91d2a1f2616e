// A singly linked list of element pointers whose first node lives inside its owner.
// A null item is a free slot: traversals skip it and append fills the first one.
// The list owns its nodes, never its elements, unless deleteAll is used.
#pragma once

template <class T> struct PtrListNode
{
    PtrListNode* next = nullptr;
    T* item = nullptr;
};

// Node may be any record that starts with `next` and `item` of its own type
// (the program list's nodes carry an index as well).
template <class T, class Node = PtrListNode<T>> class PtrList
{
public:
    PtrList() = default;
    // Releases the nodes still held; the elements are left alone.
    ~PtrList() { clear(); }

    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    Node* first() { return &head; }
    const Node* first() const { return &head; }

    // Stores item in the first free slot from the head on, or in a new last node;
    // returns the node that holds it.
    Node* append(T* item)
    {
        Node* node = &head;
        for (;;)
        {
            if (node->item == nullptr)
            {
                node->item = item;
                return node;
            }
            if (node->next == nullptr)
                break;
            node = node->next;
        }
        Node* added = new Node();
        added->item = item;
        node->next = added;
        return added;
    }

    // Puts item at the front: into the head when it is free, otherwise the head's
    // contents move to a new second node.
    Node* prepend(T* item)
    {
        if (head.item != nullptr)
        {
            Node* moved = new Node(head);
            head = Node();
            head.next = moved;
        }
        head.item = item;
        return &head;
    }

    // Takes item out of the list, its node with it (the head takes the second node's
    // contents); the item itself is left alone. False when the list does not hold it.
    bool remove(const T* item)
    {
        if (item == nullptr)
            return false;
        if (head.item == item)
        {
            Node* second = head.next;
            if (second == nullptr)
            {
                head.item = nullptr;
                return true;
            }
            head = *second;
            delete second;
            return true;
        }
        for (Node* node = &head; node->next != nullptr; node = node->next)
        {
            Node* found = node->next;
            if (found->item != item)
                continue;
            node->next = found->next;
            delete found;
            return true;
        }
        return false;
    }

    // Releases every node after the head; the list is empty afterwards.
    void clear() { release(false); }

    // As clear, deleting every element as well: the last node's first, the head's last.
    void deleteAll() { release(true); }

private:
    void release(bool deleteItems)
    {
        // Reverse the chain behind the head, so that it can be taken down last first.
        Node* reversed = nullptr;
        for (Node* node = head.next; node != nullptr;)
        {
            Node* next = node->next;
            node->next = reversed;
            reversed = node;
            node = next;
        }
        while (reversed != nullptr)
        {
            Node* next = reversed->next;
            if (deleteItems)
                delete reversed->item;
            delete reversed;
            reversed = next;
        }
        if (deleteItems)
            delete head.item;
        head = Node();
    }

    Node head;
};
