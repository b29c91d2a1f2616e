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

list* list::fill(list* s, void* item)
{
    list* after = new list;
    s->next = after;
    s->item = item;
    return after;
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
    // One walk to the end, then each item links on: the same order as one append
    // per item, without walking the whole list every time.
    list* s = sentinel();
    for (const list* node = &other; node->next != nullptr; node = node->next)
    {
        if (s == nullptr)
            error("Error in list::append, no next for common element");
        else
            s = fill(s, node->item);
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
