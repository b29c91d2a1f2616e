#include <climits>
#include <cmath>
#include <cstring>

#include "internal.h"

namespace
{

struct ClassTable
{
    std::mutex mutex;
    std::map<std::string, t_class*> by_name;
    t_class* current = nullptr;
};

ClassTable& classes()
{
    static ClassTable* t = new ClassTable; // classes live for the process
    return *t;
}

// The C++ parameter kinds that a list of type codes calls for.
std::string kinds_for(const std::vector<short>& codes)
{
    std::string kinds;
    for (short code : codes)
    {
        switch (code)
        {
        case A_LONG:
        case A_DEFLONG:
            kinds += 'l';
            break;
        case A_FLOAT:
        case A_DEFFLOAT:
            kinds += 'f';
            break;
        case A_SYM:
        case A_DEFSYM:
            kinds += 's';
            break;
        case A_OBJ:
            kinds += 'p';
            break;
        case A_GIMME:
            kinds += "slp";
            break;
        default:
            kinds += '?';
            break;
        }
    }
    return kinds;
}

std::vector<short> code_list(const short* codes)
{
    std::vector<short> list;
    for (; codes != nullptr && *codes != A_NOTHING; ++codes)
        list.push_back(*codes);
    return list;
}

bool has(const std::vector<short>& codes, short code)
{
    for (short c : codes)
        if (c == code)
            return true;
    return false;
}

// A_CANT handlers take whatever the host passes; every other list must match the
// handler's parameters exactly.
bool codes_fit(const std::vector<short>& codes, const char* kinds)
{
    if (has(codes, A_CANT))
        return codes.size() == 1;
    if (has(codes, A_GIMME) && codes.size() != 1)
        return false;
    return kinds_for(codes) == kinds;
}

} // namespace

const MethodEntry* t_class::find(t_symbol* selector) const
{
    for (const MethodEntry& m : methods)
        if (m.name == selector)
            return &m;
    return nullptr;
}

namespace host_detail
{

t_class* make_class(const char* name, generic_fn newfn, NewThunk newthunk, const char* newkinds,
                    generic_fn freefn, Thunk freethunk, long size, const short* codes)
{
    std::string class_name = name ? name : host_internal::loading_module();
    std::vector<short> list = code_list(codes);
    if (class_name.empty())
    {
        error("setup: no module is being loaded");
        return nullptr;
    }
    if (!codes_fit(list, newkinds) || has(list, A_CANT))
    {
        error("%s: creation argument types do not match the new routine", class_name.c_str());
        return nullptr;
    }
    auto* c = new t_class; // classes live for the process
    c->name = gensym(class_name.c_str());
    c->newfn = newfn;
    c->newthunk = newthunk;
    c->newcodes = list;
    c->freefn = freefn;
    c->freethunk = freethunk;
    c->size =
        size < static_cast<long>(sizeof(t_object)) ? static_cast<long>(sizeof(t_object)) : size;
    if (name == nullptr)
        host_internal::register_class(class_name, c);
    return c;
}

void add_method(t_class* c, const char* name, generic_fn fn, Thunk thunk, const char* kinds,
                const short* codes)
{
    if (c == nullptr || name == nullptr)
    {
        error("addmess: no class is being set up");
        return;
    }
    std::vector<short> list = code_list(codes);
    if (!codes_fit(list, kinds))
    {
        error("%s: message %s: argument types do not match its handler", c->name->s_name, name);
        return;
    }
    std::lock_guard<std::mutex> lock(classes().mutex);
    t_symbol* s = gensym(name);
    for (MethodEntry& m : c->methods)
        if (m.name == s)
        {
            m = MethodEntry{s, fn, thunk, list};
            return;
        }
    c->methods.push_back(MethodEntry{s, fn, thunk, list});
}

t_class* current_class()
{
    return classes().current;
}

void set_current_class(t_class* c)
{
    classes().current = c;
}

} // namespace host_detail

long class_register(t_symbol*, t_class* c)
{
    if (c == nullptr)
        return 1;
    host_internal::register_class(c->name->s_name, c);
    return 0;
}

t_symbol* object_classname(void* x)
{
    auto* o = static_cast<t_object*>(x);
    return o && o->o_class ? o->o_class->name : gensym("");
}

namespace host
{

std::vector<std::string> class_messages(const std::string& class_name)
{
    std::vector<std::string> names;
    t_class* c = host_internal::registered_class(class_name);
    if (c == nullptr)
        return names;
    std::lock_guard<std::mutex> lock(classes().mutex);
    for (const MethodEntry& m : c->methods)
        if (!(m.codes.size() == 1 && m.codes[0] == A_CANT))
            names.push_back(m.name->s_name);
    return names;
}

std::vector<short> message_arguments(const std::string& class_name, const std::string& selector)
{
    t_class* c = host_internal::registered_class(class_name);
    if (c == nullptr)
        return {};
    std::lock_guard<std::mutex> lock(classes().mutex);
    const MethodEntry* m = c->find(gensym(selector.c_str()));
    return m != nullptr ? m->codes : std::vector<short>();
}

} // namespace host

namespace host_internal
{

t_class* registered_class(const std::string& name)
{
    ClassTable& t = classes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.by_name.find(name);
    return it == t.by_name.end() ? nullptr : it->second;
}

void register_class(const std::string& name, t_class* c)
{
    ClassTable& t = classes();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.by_name[name] = c;
}

// Converts atoms to the method's argument types. A missing argument is 0, 0.0 or
// the empty symbol; a symbol where a number belongs, or the reverse, is refused.
bool convert(const char* owner, t_symbol* selector, const std::vector<short>& codes, long argc,
             const t_atom* argv, std::vector<host_detail::Arg>& args)
{
    if (codes.size() == 1 && codes[0] == A_GIMME)
    {
        host_detail::Arg s{}, n{}, v{};
        s.s = selector;
        n.l = argc;
        v.p = const_cast<t_atom*>(argv);
        args = {s, n, v};
        return true;
    }
    args.assign(codes.size(), host_detail::Arg{});
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        host_detail::Arg& out = args[i];
        const bool present = static_cast<long>(i) < argc;
        const t_atom* a = present ? &argv[i] : nullptr;
        switch (codes[i])
        {
        case A_LONG:
        case A_DEFLONG:
            if (!present)
                out.l = 0;
            else if (a->a_type == A_LONG)
                out.l = a->a_w.w_long;
            else if (a->a_type == A_FLOAT)
                out.l = saturating_long(a->a_w.w_float);
            else
            {
                error("%s: %s: argument %zu must be a number", owner, selector->s_name, i + 1);
                return false;
            }
            break;
        case A_FLOAT:
        case A_DEFFLOAT:
            if (!present)
                out.f = 0.0;
            else if (a->a_type == A_FLOAT)
                out.f = a->a_w.w_float;
            else if (a->a_type == A_LONG)
                out.f = static_cast<double>(a->a_w.w_long);
            else
            {
                error("%s: %s: argument %zu must be a number", owner, selector->s_name, i + 1);
                return false;
            }
            break;
        case A_SYM:
        case A_DEFSYM:
            if (!present)
                out.s = gensym("");
            else if (a->a_type == A_SYM && a->a_w.w_sym != nullptr)
                out.s = a->a_w.w_sym;
            else
            {
                error("%s: %s: argument %zu must be a symbol", owner, selector->s_name, i + 1);
                return false;
            }
            break;
        case A_OBJ:
            out.p = present && a->a_type == A_OBJ ? a->a_w.w_obj : nullptr;
            break;
        default:
            break;
        }
    }
    return true;
}

bool dispatch(void* x, t_symbol* selector, long argc, const t_atom* argv)
{
    auto* o = static_cast<t_object*>(x);
    if (o == nullptr || o->o_class == nullptr)
        return false;
    const t_class* c = o->o_class;
    const MethodEntry* m = c->find(selector);
    t_symbol* as = selector;
    // A number goes to the other number method when the class has only that one;
    // a list of one number to the number methods; everything else to "anything".
    static t_symbol* const s_int = gensym("int");
    static t_symbol* const s_float = gensym("float");
    static t_symbol* const s_list = gensym("list");
    static t_symbol* const s_anything = gensym("anything");
    if (m == nullptr && selector == s_int)
        m = c->find(s_float);
    else if (m == nullptr && selector == s_float)
        m = c->find(s_int);
    else if (m == nullptr && selector == s_list && argc == 1 && argv[0].a_type != A_SYM)
        m = c->find(argv[0].a_type == A_LONG ? s_int : s_float);
    if (m == nullptr)
        m = c->find(s_anything);
    if (m == nullptr || (m->codes.size() == 1 && m->codes[0] == A_CANT))
    {
        error("%s: no method for '%s'", c->name->s_name, selector->s_name);
        return false;
    }
    std::vector<host_detail::Arg> args;
    if (!convert(c->name->s_name, as, m->codes, argc, argv, args))
        return false;
    m->thunk(m->fn, x, args.data());
    return true;
}

bool call_raw(void* x, t_symbol* selector, const host_detail::Arg* args)
{
    auto* o = static_cast<t_object*>(x);
    if (o == nullptr || o->o_class == nullptr)
        return false;
    const MethodEntry* m = o->o_class->find(selector);
    if (m == nullptr)
        return false;
    m->thunk(m->fn, x, args);
    return true;
}

} // namespace host_internal
