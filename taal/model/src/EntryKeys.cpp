#include "EntryKeys.h"

#include <algorithm>
#include <cstring>

#include "structtext/_fdvs.h"
#include "structtext/_fdvt.h"

bool readTextKey(const _fdvs& entry, const char* key, const char** out)
{
    char* text = nullptr;
    if (!entry.getString(key, &text))
        return false;
    *out = text != nullptr ? text : "";
    return true;
}

bool readIntegerKey(const _fdvs& entry, const char* key, long* out)
{
    return entry.getLong(key, out);
}

bool readNumberKey(const _fdvs& entry, const char* key, float* out)
{
    _fdvt* terminal = nullptr;
    return entry.getTerminal(key, &terminal) && terminal->getFloat(out);
}

long optionalInteger(const _fdvs& entry, const char* key, long fallback)
{
    long value = 0;
    return readIntegerKey(entry, key, &value) ? value : fallback;
}

const char* optionalText(const _fdvs& entry, const char* key)
{
    const char* text = "";
    return readTextKey(entry, key, &text) ? text : "";
}

std::vector<const _fdvs*> entriesInTextOrder(const _fdvs* block, const char* name)
{
    std::vector<const _fdvs*> entries;
    if (block == nullptr)
        return entries;
    for (const list* node = &block->fields; node->next != nullptr; node = node->next)
    {
        const _fdv* field = static_cast<const _fdv*>(node->item);
        if (field->isStruct() && field->name != nullptr && std::strcmp(field->name, name) == 0)
            entries.push_back(static_cast<const _fdvs*>(field));
    }
    return entries;
}

std::vector<const _fdvs*> entriesLastFirst(const _fdvs* block, const char* name)
{
    std::vector<const _fdvs*> entries = entriesInTextOrder(block, name);
    std::reverse(entries.begin(), entries.end());
    return entries;
}
