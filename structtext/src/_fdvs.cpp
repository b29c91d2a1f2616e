#include "structtext/_fdvs.h"

#include <cstring>

#include "structtext/ExportContext.h"
#include "structtext/_fdvt.h"

namespace
{

bool named(const _fdv* field, const char* name)
{
    return field->name != nullptr && name != nullptr && std::strcmp(field->name, name) == 0;
}

} // namespace

_fdvs::_fdvs(const char* name, const list* fields) : _fdv(name)
{
    if (fields != nullptr)
        this->fields.appendAll(*fields);
}

_fdvs::~_fdvs()
{
    fields.deleteItems<_fdv>();
}

bool _fdvs::isStruct() const
{
    return true;
}

_fdv* _fdvs::findField(const char* name) const
{
    for (const list* node = &fields; node->next != nullptr; node = node->next)
    {
        _fdv* field = static_cast<_fdv*>(node->item);
        if (named(field, name))
            return field;
    }
    return nullptr;
}

bool _fdvs::getTerminal(const char* name, _fdvt** out) const
{
    _fdv* field = findField(name);
    if (field != nullptr && field->isTerminal())
    {
        *out = static_cast<_fdvt*>(field);
        return true;
    }
    *out = nullptr;
    return false;
}

bool _fdvs::getString(const char* name, char** out) const
{
    _fdvt* terminal;
    if (!getTerminal(name, &terminal))
        return false;
    return terminal->getString(out);
}

bool _fdvs::getLong(const char* name, long* out) const
{
    _fdvt* terminal;
    if (!getTerminal(name, &terminal))
        return false;
    return terminal->getLong(out);
}

bool _fdvs::getStruct(const char* name, _fdvs** out) const
{
    _fdv* field = findField(name);
    if (field != nullptr && field->isStruct())
    {
        *out = static_cast<_fdvs*>(field);
        return true;
    }
    *out = nullptr;
    return false;
}

void _fdvs::collectFields(const char* name, list& out) const
{
    list matches;
    list* tail = &matches;
    for (const list* node = &fields; node->next != nullptr; node = node->next)
    {
        if (named(static_cast<const _fdv*>(node->item), name))
        {
            tail->item = node->item;
            tail->next = new list;
            tail = tail->next;
        }
    }
    out.appendAll(matches);
}

void _fdvs::exportAsFieldValue(ExportContext& context)
{
    int count = 0;
    bool blockAmongFirstFive = false;
    for (const list* node = &fields; node->next != nullptr; node = node->next, ++count)
        if (count < 5 && static_cast<const _fdv*>(node->item)->isStruct())
            blockAmongFirstFive = true;
    const bool ownMultiLine = blockAmongFirstFive || count >= 5;

    const int d = context.depth;
    context.appendItemPrefix();
    context.append(name != nullptr ? name : "");
    // The mode in force is kept at d + 1, however deep the tree.
    if (context.modeStack.size() < static_cast<std::size_t>(d) + 2)
        context.modeStack.resize(static_cast<std::size_t>(d) + 2);
    context.modeStack[static_cast<std::size_t>(d) + 1] = context.multiLine;
    context.multiLine = ownMultiLine;
    if (ownMultiLine)
    {
        context.append("\n", 1);
        context.appendTabs(d);
        context.append("{\n", 2);
    }
    else
    {
        context.append(" {", 2);
    }

    context.depth = d + 1;
    for (const list* node = &fields; node->next != nullptr; node = node->next)
        static_cast<_fdv*>(node->item)->exportAsFieldValue(context);
    context.depth = d;

    if (ownMultiLine)
        context.appendTabs(d);
    else
        context.append(" ", 1);
    context.append("}", 1);
    context.multiLine = context.modeStack[static_cast<std::size_t>(d) + 1];
    if (context.multiLine)
        context.append("\n", 1);
}
