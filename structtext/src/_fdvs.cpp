#include "structtext/_fdvs.h"

#include <cstring>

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
