#include "structtext/list.h"

#include "host/console.h"

list::list() : next(nullptr), item(nullptr) {}

list::~list()
{
    deleteNodes();
    item = nullptr;
}

list* list::sentinel()
{
    list* node = this;
    while (node->item != nullptr)
    {
        if (node->next == nullptr)
        {
            error("Error in list::append, no next for common element");
            return nullptr;
        }
        node = node->next;
    }
    return node;
}

void list::fill(list* s, void* item)
{
    // A node emptied in the middle keeps what follows it: linking a new sentinel
    // there would drop the rest of the list.
    if (s->next == nullptr)
        s->next = new list;
    s->item = item;
}

void list::append(void* item)
{
    if (list* s = sentinel())
        fill(s, item);
}

void list::prepend(void* item)
{
    list* node = new list;
    node->next = next;
    node->item = this->item;
    next = node;
    this->item = item;
}

void list::appendAll(const list& other)
{
    // One append per item, each walk starting where the last one stopped: every
    // node before it is filled, so the walk from the head would pass the same nodes.
    list* from = this;
    for (const list* node = &other; node->next != nullptr; node = node->next)
    {
        list* s = from->sentinel();
        if (s == nullptr)
            continue;
        fill(s, node->item);
        from = s;
    }
}

void list::deleteNodes()
{
    list* node = next;
    next = nullptr;
    while (node != nullptr)
    {
        list* following = node->next;
        node->next = nullptr;
        delete node;
        node = following;
    }
}
