#include "testsupport/HostileMessages.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "host/runtime.h"
#include "testsupport/Console.h"
#include "toolkit/LevelBound.h"

namespace testsupport
{

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<t_atom> hostileWholes()
{
    std::vector<t_atom> atoms;
    for (long v : {0L, -1L, 5L, -5L, 100000L, static_cast<long>(INT_MAX),
                   static_cast<long>(INT_MIN), INT_MAX + 1L, INT_MIN - 1L, LONG_MAX, LONG_MIN})
        atoms.push_back(host::long_atom(v));
    for (double v : {0.5, -0.5, 1e30, -1e30, kNaN, kInf, -kInf})
        atoms.push_back(host::float_atom(v));
    return atoms;
}

std::vector<t_atom> hostileNumbers()
{
    std::vector<t_atom> atoms;
    for (double v : {0.0, -0.0, -1.0, 0.5, 1e-40, 1e30, -1e30, static_cast<double>(FLT_MAX),
                     -static_cast<double>(FLT_MAX), kNaN, kInf, -kInf})
        atoms.push_back(host::float_atom(v));
    // The bound of every level and its neighbours, as the atoms' floats hold them.
    const float bound = static_cast<float>(kLevelBound);
    for (float v : {bound, std::nextafter(bound, 0.0f), std::nextafter(bound, FLT_MAX), 1e38f})
    {
        atoms.push_back(host::float_atom(v));
        atoms.push_back(host::float_atom(-v));
    }
    for (long v : {-1L, 3L, LONG_MAX, LONG_MIN})
        atoms.push_back(host::long_atom(v));
    return atoms;
}

std::vector<t_atom> hostileSymbols()
{
    std::vector<t_atom> atoms;
    for (const std::string& text : hostileTexts())
        atoms.push_back(host::sym_atom(text.c_str()));
    return atoms;
}

// Atoms of the other kind than an argument takes.
std::vector<t_atom> wrongKinds(char kind)
{
    if (kind == 's')
        return {host::long_atom(1), host::float_atom(0.5), host::float_atom(kNaN)};
    return {host::sym_atom(""), host::sym_atom("x"),
            host::sym_atom(std::string(4096, '7').c_str())};
}

std::vector<t_atom> hostileAtoms(char kind)
{
    std::vector<t_atom> atoms = kind == 'l'   ? hostileWholes()
                                : kind == 'f' ? hostileNumbers()
                                              : hostileSymbols();
    for (const t_atom& a : wrongKinds(kind))
        atoms.push_back(a);
    return atoms;
}

bool fits(char kind, const t_atom& a)
{
    return (kind == 's') == (a.a_type == A_SYM);
}

// What the host hands the handler for an atom that fits (none: the default).
Received received(const t_atom* a)
{
    if (a == nullptr)
        return Received{0, 0.0, ""};
    if (a->a_type == A_SYM)
        return Received{0, 0.0, atom_getsym(a)->s_name};
    const double number = a->a_type == A_FLOAT ? static_cast<double>(a->a_w.w_float)
                                               : static_cast<double>(a->a_w.w_long);
    return Received{atom_getlong(a), number, ""};
}

std::vector<std::string> refusalOf(const Argument& argument, const t_atom* a)
{
    return argument.refuses ? argument.refuses(received(a)) : std::vector<std::string>{};
}

struct Case
{
    std::vector<t_atom> atoms;
    std::vector<std::string> expected;
};

std::vector<t_atom> goodAtoms(const Message& m)
{
    std::vector<t_atom> atoms;
    for (const Argument& argument : m.arguments)
        atoms.push_back(argument.good);
    return atoms;
}

std::vector<Case> casesOf(const std::string& className, const Message& m)
{
    std::vector<Case> cases;
    for (std::size_t i = 0; i < m.arguments.size(); ++i)
    {
        const Argument& argument = m.arguments[i];
        for (const t_atom& a : hostileAtoms(argument.kind))
        {
            Case c{goodAtoms(m), {}};
            c.atoms[i] = a;
            if (fits(argument.kind, a))
                c.expected = refusalOf(argument, &a);
            else
                c.expected = {format("%s: %s: argument %zu must be a %s", className.c_str(),
                                     m.selector.c_str(), i + 1,
                                     argument.kind == 's' ? "symbol" : "number")};
            cases.push_back(c);
        }
    }
    Case missing{{}, {}};
    for (const Argument& argument : m.arguments)
        if (missing.expected.empty())
            missing.expected = refusalOf(argument, nullptr);
    cases.push_back(missing);
    Case spare{goodAtoms(m), {}};
    for (const t_atom& a :
         {host::sym_atom("spare"), host::float_atom(kNaN), host::long_atom(LONG_MAX)})
        spare.atoms.push_back(a);
    cases.push_back(spare);
    return cases;
}

std::string describe(const std::string& selector, const std::vector<t_atom>& atoms)
{
    std::string text = selector;
    for (const t_atom& a : atoms)
    {
        std::string word = host::atoms_text({a});
        if (a.a_type == A_SYM)
            word = word.size() > 24 ? "\"" + word.substr(0, 12) + "...\" (" +
                                          std::to_string(word.size()) + " characters)"
                                    : "\"" + word + "\"";
        text += " " + word;
    }
    return text;
}

std::string listed(const std::vector<std::string>& lines)
{
    std::string text = "[";
    for (const std::string& line : lines)
        text += (text.size() > 1 ? " | " : "") +
                (line.size() > 120 ? line.substr(0, 120) + "..." : line);
    return text + "]";
}

// The first sample of a signal outlet that is not finite, over `vectors` vectors.
std::string unfinite(t_object* x, int vectors)
{
    if (!host::dsp_running())
        return "";
    for (int v = 0; v < vectors; ++v)
    {
        host::dsp_tick();
        for (int k = 0; k < host::outlet_count(x); ++k)
        {
            const float* s = host::outlet_is_signal(x, k) ? host::outlet_vector(x, k) : nullptr;
            for (long i = 0; s != nullptr && i < host::vector_size(); ++i)
                if (!std::isfinite(s[i]))
                    return format("outlet %d sample %ld is %g in vector %d", k, i,
                                  static_cast<double>(s[i]), v + 1);
        }
    }
    return "";
}

} // namespace

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    std::vsnprintf(&text[0], text.size(), fmt, args);
    va_end(args);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

Argument whole(long good)
{
    return {'l', host::long_atom(good), {}};
}

Argument number(double good)
{
    return {'f', host::float_atom(good), {}};
}

Refusal refusesOutside(long low, long high, std::function<std::string(long)> text)
{
    return [=](const Received& v) -> std::vector<std::string>
    {
        if (v.whole >= low && v.whole <= high)
            return {};
        return {text(v.whole)};
    };
}

Refusal refusesNonFinite(std::function<std::string(double)> text)
{
    return [=](const Received& v) -> std::vector<std::string>
    {
        if (std::isfinite(v.number))
            return {};
        return {text(v.number)};
    };
}

Refusal refusesInfinite(std::function<std::string(double)> text)
{
    return [=](const Received& v) -> std::vector<std::string>
    {
        if (!std::isinf(v.number))
            return {};
        return {text(v.number)};
    };
}

Refusal refusesMissingSound()
{
    return [](const Received& v) -> std::vector<std::string>
    {
        const std::string& name = v.text;
        if (name.empty())
            return {};
        std::string reason;
        const std::size_t dot = name.rfind('.');
        std::string ending = dot == std::string::npos ? "" : name.substr(dot);
        for (char& c : ending)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.compare(0, 2, "::") == 0)
            reason = "Loading resource file " + name.substr(2) + " : No File found";
        else if (name.size() > 4095)
            reason = "Sound file " + name + ": the name is too long (" +
                     std::to_string(name.size()) + " characters; at most 4095)";
        else if (ending != ".wav" && ending != ".wave" && ending != ".aif" && ending != ".aiff" &&
                 ending != ".aifc")
            reason = "Sound file " + name + " is neither AIFF nor WAVE nor SPCMI";
        else
            reason = "Error while reading " + name + "\nError:" + std::strerror(ENOENT);
        return {reason, "TampuraSoundFile resource \"" + name + "\" not found"};
    };
}

Argument droneString(const std::string& object, const std::string& selector)
{
    return {'l', host::long_atom(0),
            refusesOutside(0, 4,
                           [=](long k) {
                               return format("%s: %s: no string %ld", object.c_str(),
                                             selector.c_str(), k);
                           })};
}

Argument tuningArgument(const std::string& object, const std::string& selector)
{
    return {'l', host::long_atom(0),
            refusesOutside(-32768, 32767,
                           [=](long v)
                           {
                               return format("%s: %s: tuning %ld is outside -32768 to 32767",
                                             object.c_str(), selector.c_str(), v);
                           })};
}

Argument levelArgument(const std::string& object, const std::string& selector, double good)
{
    return {'f', host::float_atom(good),
            [=](const Received& r) -> std::vector<std::string>
            {
                const double v = r.number;
                if (!std::isfinite(v))
                    return {format("%s: %s: level %g is not a finite number", object.c_str(),
                                   selector.c_str(), v)};
                if (v > 1000.0 || v < -1000.0)
                    return {format("%s: %s: level %g is outside -1000 to 1000", object.c_str(),
                                   selector.c_str(), v)};
                return {};
            }};
}

Argument gainArgument(const std::string& object, const std::string& selector, double good)
{
    return {'f', host::float_atom(good),
            [=](const Received& r) -> std::vector<std::string>
            {
                const double v = r.number;
                if (std::isinf(v))
                    return {format("%s: %s: gain %g is not a finite number", object.c_str(),
                                   selector.c_str(), v)};
                if (v > 1000.0)
                    return {format("%s: %s: gain %g is above 1000", object.c_str(),
                                   selector.c_str(), v)};
                return {};
            }};
}

std::vector<Message> droneMessages(const std::string& object, const std::string& goodSound)
{
    std::vector<Message> table = {
        {"sffs",
         {droneString(object, "sffs"),
          {'s', host::sym_atom(goodSound.c_str()), refusesMissingSound()}}},
        {"oofs", {droneString(object, "oofs"), whole(1)}},
        {"ffs", {droneString(object, "ffs"), levelArgument(object, "ffs", 0.5)}},
        {"ffa", {levelArgument(object, "ffa", 1.0)}},
        {"q", {whole(2)}},
        {"b", {whole(0)}},
        {"state", {whole(0)}},
    };
    for (const char* own : {"nsfs", "ncfs", "ntfs"})
        table.push_back({own, {droneString(object, own), tuningArgument(object, own)}});
    for (const char* tuning : {"nsfg", "ncfg", "ntfg", "nsfgt", "ncfgt", "ntfgt"})
        table.push_back({tuning, {tuningArgument(object, tuning)}});
    return table;
}

std::vector<std::string> hostileTexts()
{
    return {"",  std::string(65536, 'x'), "%s%n%x%s",        "::", "::no such sound",
            "/", "no-such-folder/x.wav",  "\xff\xfe\n\t\x01"};
}

std::vector<std::string> sendHostile(const std::string& className, t_object* x,
                                     const std::vector<Message>& messages, int vectors)
{
    std::vector<std::string> faults;
    host::console_clear();
    for (const Message& m : messages)
        for (const Case& c : casesOf(className, m))
        {
            const std::string name = describe(m.selector, c.atoms);
            host::send(x, m.selector, c.atoms);
            const std::string samples = unfinite(x, vectors);
            if (!samples.empty())
                faults.push_back(name + ": " + samples);
            host::run_scheduler();
            host::outlet_log_clear();
            const std::vector<std::string> errors = errorLines();
            if (errors != c.expected)
                faults.push_back(name + ": errors " + listed(errors) + ", expected " +
                                 listed(c.expected));
            host::console_clear();

            host::send(x, m.selector, goodAtoms(m));
            if (!errorLines().empty())
                faults.push_back(describe(m.selector, goodAtoms(m)) + " (good): errors " +
                                 listed(errorLines()));
            host::console_clear();
        }
    return faults;
}

} // namespace testsupport
