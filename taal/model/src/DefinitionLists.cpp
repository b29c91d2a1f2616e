#include "taal/DefinitionLists.h"

int itemCount(const list* l)
{
    int count = 0;
    for (const list* node = l; node != nullptr && node->next != nullptr; node = node->next)
        ++count;
    return count;
}
