// The lists of the taal definitions: the struct text reader's `list`, each item a
// pointer to T, kept sorted by the inserts below.
#pragma once

#include <cstring>

#include "structtext/list.h"

// Every item of l (null: none), front to back.
template <class T, class F> void forEachItem(const list* l, F visit)
{
    for (const list* node = l; node != nullptr && node->next != nullptr; node = node->next)
        visit(static_cast<T*>(node->item));
}

int itemCount(const list* l);

// The item at position index (0 = first), or null.
template <class T> T* itemAt(const list* l, int index)
{
    T* found = nullptr;
    int i = 0;
    forEachItem<T>(l,
                   [&](T* item)
                   {
                       if (i++ == index && found == nullptr)
                           found = item;
                   });
    return found;
}

// The first item, from the front, whose name equals text (strcmp), or null.
template <class T> T* findByName(const list* l, const char* text)
{
    for (const list* node = l; node != nullptr && node->next != nullptr; node = node->next)
    {
        T* item = static_cast<T*>(node->item);
        if (item->name != nullptr && text != nullptr && std::strcmp(item->name, text) == 0)
            return item;
    }
    return nullptr;
}

// Inserts item before the first item whose key ranks after it (key(E) - key(item)
// > 0 ascending, < 0 descending), else at the end: equal keys keep the order of
// insertion. The head node stays where it is.
template <class T, class Compare>
void insertSorted(list* l, T* item, bool ascending, Compare compare)
{
    if (item == nullptr)
        return;
    for (list* node = l; node->next != nullptr; node = node->next)
    {
        const int c = compare(static_cast<const T*>(node->item), item);
        if (ascending ? c > 0 : c < 0)
        {
            node->prepend(item);
            return;
        }
    }
    l->append(item);
}

// By name (strcmp); a null name ranks as the empty text.
template <class T> void insertSortedByName(list* l, T* item, bool ascending)
{
    insertSorted(l, item, ascending,
                 [](const T* e, const T* i) {
                     return std::strcmp(e->name != nullptr ? e->name : "",
                                        i->name != nullptr ? i->name : "");
                 });
}
