#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "internal.h"

void atom_setlong(t_atom* a, long value)
{
    a->a_type = A_LONG;
    a->a_w.w_long = value;
}

void atom_setfloat(t_atom* a, double value)
{
    a->a_type = A_FLOAT;
    a->a_w.w_float = static_cast<float>(value);
}

void atom_setsym(t_atom* a, t_symbol* value)
{
    a->a_type = A_SYM;
    a->a_w.w_sym = value;
}

void atom_setobj(t_atom* a, void* value)
{
    a->a_type = A_OBJ;
    a->a_w.w_obj = value;
}

long atom_getlong(const t_atom* a)
{
    if (a == nullptr)
        return 0;
    if (a->a_type == A_LONG)
        return a->a_w.w_long;
    if (a->a_type == A_FLOAT)
        return host_internal::saturating_long(a->a_w.w_float);
    return 0;
}

float atom_getfloat(const t_atom* a)
{
    if (a == nullptr)
        return 0.0f;
    if (a->a_type == A_FLOAT)
        return a->a_w.w_float;
    if (a->a_type == A_LONG)
        return static_cast<float>(a->a_w.w_long);
    return 0.0f;
}

t_symbol* atom_getsym(const t_atom* a)
{
    if (a != nullptr && a->a_type == A_SYM && a->a_w.w_sym != nullptr)
        return a->a_w.w_sym;
    return gensym("");
}

void* atom_getobj(const t_atom* a)
{
    return a != nullptr && a->a_type == A_OBJ ? a->a_w.w_obj : nullptr;
}

namespace host_internal
{

long saturating_long(double f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 9.2233720368547758e18)
        return LONG_MAX;
    if (f <= -9.2233720368547758e18)
        return LONG_MIN;
    return static_cast<long>(f);
}

} // namespace host_internal

namespace host
{

t_atom long_atom(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom float_atom(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom sym_atom(const char* text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

namespace
{

// Numbers read the same whatever the process locale says.
bool parse_long(const std::string& w, long& out)
{
    if (w.empty())
        return false;
    std::size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (i == w.size())
        return false;
    for (std::size_t k = i; k < w.size(); ++k)
        if (w[k] < '0' || w[k] > '9')
            return false;
    errno = 0;
    out = std::strtol(w.c_str(), nullptr, 10);
    return errno == 0;
}

bool parse_double(const std::string& w, double& out)
{
    bool digits = false, point = false, exponent = false;
    std::size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    for (; i < w.size(); ++i)
    {
        const char c = w[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point && !exponent)
            point = true;
        else if ((c == 'e' || c == 'E') && digits && !exponent)
        {
            exponent = true;
            if (i + 1 < w.size() && (w[i + 1] == '-' || w[i + 1] == '+'))
                ++i;
            if (i + 1 >= w.size())
                return false;
        }
        else
            return false;
    }
    if (!digits || !(point || exponent))
        return false;
    std::istringstream in(w);
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail();
}

} // namespace

t_atom word_atom(const std::string& word)
{
    long l;
    double d;
    if (parse_long(word, l))
        return long_atom(l);
    if (parse_double(word, d))
        return float_atom(d);
    return sym_atom(word.c_str());
}

std::vector<t_atom> words_atoms(const std::vector<std::string>& words)
{
    std::vector<t_atom> atoms;
    atoms.reserve(words.size());
    for (const std::string& w : words)
        atoms.push_back(word_atom(w));
    return atoms;
}

namespace
{

// Blank, newline and carriage return; a table rather than four comparisons a
// character, and each word made whole rather than a character at a time: the message
// fuzzers split every line of every input, and their builds trace every comparison.
struct Blanks
{
    bool is[256] = {};
    constexpr Blanks() : is()
    {
        is[static_cast<unsigned char>(' ')] = true;
        is[static_cast<unsigned char>('\t')] = true;
        is[static_cast<unsigned char>('\n')] = true;
        is[static_cast<unsigned char>('\r')] = true;
    }
    bool operator()(char c) const { return is[static_cast<unsigned char>(c)]; }
};
constexpr Blanks blank;

} // namespace

std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;)
    {
        while (p != end && blank(*p))
            ++p;
        if (p == end)
            return words;
        const char* const start = p;
        while (p != end && !blank(*p))
            ++p;
        words.emplace_back(start, p);
    }
}

std::string atoms_text(const std::vector<t_atom>& atoms)
{
    std::string text;
    char number[64];
    for (const t_atom& a : atoms)
    {
        if (!text.empty())
            text += ' ';
        switch (a.a_type)
        {
        case A_LONG:
            std::snprintf(number, sizeof number, "%ld", a.a_w.w_long);
            text += number;
            break;
        case A_FLOAT:
            std::snprintf(number, sizeof number, "%.9g", static_cast<double>(a.a_w.w_float));
            text += number;
            break;
        case A_SYM:
            text += a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
            break;
        default:
            text += "<object>";
            break;
        }
    }
    return text;
}

} // namespace host
