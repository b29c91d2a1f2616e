// The host glue of pwu_tr: one outlet, one text in four languages and the
// selector it is sent with. A language code sent to any pwu_tr object makes every
// pwu_tr object of the process send its text for that code, newest object first.
#include "pwu_tr.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "host/host.h"

namespace
{

// ---- record ----

struct t_max
{
    t_object header;
    t_symbol* selector;
    t_atom texts[4]; // for language codes 0 to 3
    std::int32_t count;
    void* outlet;
};

t_class* pwu_tr_class = nullptr;

// ---- the objects of the process ----

struct listcb
{
    t_max* object;
    listcb* next;
};

// A broadcast under way: the cell it answers next. Broadcasts nest when a text
// they send leads back to a language method on the same thread.
struct Cursor
{
    listcb* next;
    Cursor* outer;
};

struct TranslatorList
{
    std::int32_t count = 0;
    listcb* head = nullptr;    // newest first
    Cursor* cursors = nullptr; // innermost first
    // Held while the list is read or changed, sends included: a new, free or
    // language method that a send reaches takes it again on the same thread.
    std::recursive_mutex mutex;

    // Unlinks and frees the first cell from *cell on that holds object; a cursor
    // on it moves to the cell after it.
    bool removeCell(listcb** cell, t_max* object);
};

bool TranslatorList::removeCell(listcb** cell, t_max* object)
{
    for (; *cell != nullptr; cell = &(*cell)->next)
    {
        listcb* found = *cell;
        if (found->object != object)
            continue;
        *cell = found->next;
        for (Cursor* c = cursors; c != nullptr; c = c->outer)
            if (c->next == found)
                c->next = found->next;
        std::free(found);
        return true;
    }
    return false;
}

// Never destroyed: an object may be freed while the process ends.
TranslatorList& _translators = *new TranslatorList;
std::atomic<long> _lastCodeLang{0};

// Codes outside 0 to 3 choose the first text.
void send_text(t_max* x, long code)
{
    // A copy: whoever receives the text may free x.
    t_atom text = code >= 0 && code < x->count ? x->texts[code] : x->texts[0];
    outlet_anything(x->outlet, x->selector, 1, &text);
}

// ---- new, free ----

// s1 is not used; texts 1 to 3 left empty are text 0.
t_max* pwu_tr_new(t_symbol*, t_symbol* s2, t_symbol* s3, t_symbol* s4, t_symbol* s5, t_symbol* s6)
{
    auto* x = static_cast<t_max*>(newobject(pwu_tr_class));
    if (x == nullptr)
        return nullptr;
    t_symbol* const empty = gensym("");
    t_symbol* const others[3] = {s4, s5, s6};
    x->selector = s2;
    atom_setsym(&x->texts[0], s3);
    for (int i = 0; i < 3; ++i)
        atom_setsym(&x->texts[i + 1], others[i] == empty ? s3 : others[i]);
    x->count = 4;
    x->outlet = outlet_new(x, nullptr);

    auto* cell = static_cast<listcb*>(std::malloc(sizeof(listcb)));
    if (cell == nullptr)
    {
        error("pwu_tr: out of memory: this object answers a bang only");
        return x;
    }
    std::lock_guard<std::recursive_mutex> lock(_translators.mutex);
    cell->object = x;
    cell->next = _translators.head;
    _translators.head = cell;
    ++_translators.count;
    return x;
}

void pwu_tr_free(t_max* x)
{
    std::lock_guard<std::recursive_mutex> lock(_translators.mutex);
    if (_translators.removeCell(&_translators.head, x))
        --_translators.count;
}

// ---- message handlers ----

// "int" and "show": every object sends its text for code.
void pwu_tr_tr(t_max*, long code)
{
    {
        std::lock_guard<std::recursive_mutex> lock(_translators.mutex);
        Cursor cursor{_translators.head, _translators.cursors};
        _translators.cursors = &cursor;
        while (listcb* cell = cursor.next)
        {
            cursor.next = cell->next;
            send_text(cell->object, code);
        }
        _translators.cursors = cursor.outer;
    }
    _lastCodeLang.store(code);
}

// bang: this object alone sends its text for the last code.
void pwu_tr_autotr(t_max* x)
{
    send_text(x, _lastCodeLang.load());
}

} // namespace

// ---- setup ----

int pwu_tr_setup()
{
    setup(&pwu_tr_class, pwu_tr_new, pwu_tr_free, static_cast<long>(sizeof(t_max)), nullptr,
          A_DEFSYM, A_DEFSYM, A_DEFSYM, A_DEFSYM, A_DEFSYM, A_DEFSYM, A_NOTHING);
    addmess(pwu_tr_tr, "show", A_DEFLONG, A_NOTHING);
    addmess(pwu_tr_tr, "int", A_DEFLONG, A_NOTHING);
    addbang(pwu_tr_autotr);
    std::puts("pwu_tr 1.0 (built " __DATE__ " " __TIME__ ")");
    return 0;
}
