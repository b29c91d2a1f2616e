#include "patchloader/PatchBuild.h"

#include <cstring>
#include <utility>
#include <vector>

#include "structtext/_fdvs.h"
#include "structtext/_fdvt.h"

namespace
{

const char* nameOf(const _fdv* field)
{
    return field->name != nullptr ? field->name : "";
}

// A text of the tree as a symbol; a field written without a value has none.
t_symbol* symbolOf(const _fdvt* terminal)
{
    char* text = nullptr;
    terminal->getString(&text);
    return gensym(text != nullptr ? text : "");
}

// The children of a block, in order.
std::vector<_fdv*> children(const _fdvs* block)
{
    std::vector<_fdv*> items;
    for (const list* node = &block->fields; node->next != nullptr; node = node->next)
        items.push_back(static_cast<_fdv*>(node->item));
    return items;
}

std::vector<_fdv*> collected(const _fdvs* level, const char* name)
{
    list found;
    level->collectFields(name, found);
    std::vector<_fdv*> items;
    for (const list* node = &found; node->next != nullptr; node = node->next)
        items.push_back(static_cast<_fdv*>(node->item));
    return items;
}

_fdvs* block(const _fdvs* parent, const char* name)
{
    _fdvs* found = nullptr;
    parent->getStruct(name, &found);
    return found;
}

// One element of an attribute array; one that fails still holds a value.
void arrayElement(const _fdv* element, const char* attribute, t_atom* a)
{
    atom_setlong(a, 0);
    if (!element->isTerminal())
    {
        error("val array val nok for %s", attribute);
        return;
    }
    const auto* t = static_cast<const _fdvt*>(element);
    long l;
    double d;
    if (t->isInt() && t->getLong(&l))
        atom_setlong(a, l);
    else if (t->isReal() && t->getDouble(&d))
        atom_setfloat(a, d);
    else if (t->isString())
        atom_setsym(a, symbolOf(t));
    else
        error("Unknown attribute type in array for %s", attribute);
}

void restoreAttribute(t_object* target, _fdv* field)
{
    const char* name = nameOf(field);
    t_symbol* attribute = gensym(name);
    if (field->isTerminal())
    {
        const auto* t = static_cast<const _fdvt*>(field);
        long l;
        float f;
        if (t->isInt() && t->getLong(&l))
            object_attr_setlong(target, attribute, l);
        else if (t->isReal() && t->getFloat(&f))
            object_attr_setfloat(target, attribute, f);
        else if (t->isString())
            object_attr_setsym(target, attribute, symbolOf(t));
        else
            error("Unknown saved attribute type for %s", name);
    }
    else if (field->isStruct())
    {
        const std::vector<_fdv*> elements = children(static_cast<_fdvs*>(field));
        if (elements.empty())
            return;
        std::vector<t_atom> atoms(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
            arrayElement(elements[i], name, &atoms[i]);
        object_attr_setvalueof(target, attribute, static_cast<long>(atoms.size()), atoms.data());
    }
    else
        error("Unknown att %s, not term", name);
}

// Gives target an attribute for every child of attributes (null: none).
void restoreAttributes(t_object* target, _fdvs* attributes)
{
    if (attributes == nullptr)
        return;
    for (_fdv* field : children(attributes))
        restoreAttribute(target, field);
}

// Makes the box that description b stands for, or none (the place stays empty); a box
// whose subpatcher b describes gives that patcher and its description, built next.
t_object* makeBox(t_object* patcher, _fdv* b, std::vector<_fdvs*>& saved, t_object*& inner,
                  _fdvs*& content)
{
    inner = nullptr;
    content = nullptr;
    if (!b->isStruct())
        return nullptr;
    auto* box = static_cast<_fdvs*>(b);
    char* text = nullptr;
    if (!box->getString("s", &text) || text == nullptr)
        return nullptr;
    t_object* made = newobject_sprintf(patcher, "%s", text);
    if (made == nullptr)
        return nullptr;
    restoreAttributes(made, block(box, "a"));
    if (_fdvs* values = block(box, "r"))
        for (_fdv* value : children(values))
        {
            if (value->isStruct())
                saved.push_back(static_cast<_fdvs*>(value));
            else
                error("Unknown res att %s, not struct", nameOf(value));
        }
    if (_fdvs* p = block(box, "p"))
    {
        // Only a patcher holds boxes: a p block under any other box is passed over.
        t_object* object = jbox_get_object(made);
        if (object != nullptr && object_classname(object) == gensym("patcher"))
        {
            inner = object;
            content = p;
        }
    }
    return made;
}

void connectBoxes(t_object* patcher, _fdv* l, const std::vector<t_object*>& places)
{
    if (!l->isStruct())
        return;
    auto* cord = static_cast<_fdvs*>(l);
    long s, six, d, dix, h;
    if (!cord->getLong("s", &s) || !cord->getLong("six", &six) || !cord->getLong("d", &d) ||
        !cord->getLong("dix", &dix) || !cord->getLong("h", &h))
        return;
    const long n = static_cast<long>(places.size());
    if (s < 0 || s >= n || d < 0 || d >= n || places[static_cast<std::size_t>(s)] == nullptr ||
        places[static_cast<std::size_t>(d)] == nullptr)
        return;
    t_atom a[5];
    atom_setobj(&a[0], places[static_cast<std::size_t>(s)]);
    atom_setlong(&a[1], six);
    atom_setobj(&a[2], places[static_cast<std::size_t>(d)]);
    atom_setlong(&a[3], dix);
    atom_setlong(&a[4], h != 0 ? -1 : 0);
    t_atom result;
    object_method_typed(patcher, gensym("connect"), 5, a, &result);
}

void restoreValue(const _fdvs* value, const std::vector<t_object*>& places)
{
    static t_symbol* const s_varname = gensym("varname");
    t_object* box = nullptr;
    for (t_object* place : places)
    {
        t_symbol* varname = place ? object_attr_getsym(place, s_varname) : nullptr;
        if (varname != nullptr && std::strcmp(varname->s_name, nameOf(value)) == 0)
        {
            box = place;
            break;
        }
    }
    if (box == nullptr)
        return;
    _fdvt* v = nullptr;
    if (!value->getTerminal("v", &v))
    {
        error("No v for res att %s", nameOf(value));
        return;
    }
    t_atom a;
    long l;
    double d;
    if (v->isInt() && v->getLong(&l))
        atom_setlong(&a, l);
    else if (v->isReal() && v->getDouble(&d))
        atom_setfloat(&a, d);
    else if (v->isString())
        atom_setsym(&a, symbolOf(v));
    else
    {
        error("Unknown res attribute type for %s", nameOf(value));
        return;
    }
    object_setvalueof(box, 1, &a);
}

} // namespace

PatchBuild::PatchBuild(t_object* patcher, _fdv* description)
{
    begin(patcher, description);
}

bool PatchBuild::run(Budget budget)
{
    const bool whole = budget == kWhole;
    const auto start = std::chrono::steady_clock::now();
    bool built = false; // a piece in this run
    while (!levels_.empty() &&
           !(built && !whole && std::chrono::steady_clock::now() - start >= budget))
    {
        piece();
        built = true;
    }
    // What the host does with a patch all built (a live one arranges it and starts its
    // signals) takes a run of its own.
    if (levels_.empty() && built_ != nullptr && (whole || !built))
        patcher_built(std::exchange(built_, nullptr));
    return done();
}

void PatchBuild::begin(t_object* patcher, _fdv* description)
{
    if (patcher != nullptr && description != nullptr && description->isStruct())
        levels_.emplace_back(patcher, static_cast<_fdvs*>(description));
}

void PatchBuild::piece()
{
    Level& level = levels_.back();
    switch (level.phase)
    {
    case Level::Attributes:
        restoreAttributes(level.patcher, block(level.description, "a"));
        level.boxes = collected(level.description, "b");
        level.connections = collected(level.description, "l");
        ++level.next;
        break;
    case Level::Boxes:
    {
        t_object* inner;
        _fdvs* content;
        level.places.push_back(
            makeBox(level.patcher, level.boxes[level.next++], level.saved, inner, content));
        begin(inner, content); // level is not to be used after this
        break;
    }
    case Level::Connections:
        connectBoxes(level.patcher, level.connections[level.next++], level.places);
        break;
    case Level::Values:
        restoreValue(level.saved[level.next++], level.places);
        break;
    }
    settle();
}

void PatchBuild::settle()
{
    while (!levels_.empty())
    {
        Level& level = levels_.back();
        const std::size_t items = level.phase == Level::Boxes         ? level.boxes.size()
                                  : level.phase == Level::Connections ? level.connections.size()
                                  : level.phase == Level::Values      ? level.saved.size()
                                                                      : 1;
        if (level.next < items)
            return;
        level.next = 0;
        if (level.phase != Level::Values)
            level.phase = static_cast<Level::Phase>(level.phase + 1);
        else
        {
            if (levels_.size() == 1)
                built_ = level.patcher;
            levels_.pop_back();
        }
    }
}
