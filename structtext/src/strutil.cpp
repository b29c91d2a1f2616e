#include "structtext/strutil.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

#include "host/console.h"

namespace
{

bool blank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

void cutTrailing(char* s)
{
    for (long i = static_cast<long>(std::strlen(s)) - 1; i >= 0 && blank(s[i]); --i)
        s[i] = '\0';
}

} // namespace

char* trim(char* s)
{
    if (s == nullptr)
        return nullptr;
    while (blank(*s))
        ++s;
    cutTrailing(s);
    return s;
}

char* trimdup(const char* s)
{
    if (s == nullptr)
        return nullptr;
    while (blank(*s))
        ++s;
    char* copy = strdup(s);
    if (copy != nullptr)
        cutTrailing(copy);
    return copy;
}

char* local_strsep(char** cursor, const char* delimiters)
{
    if (cursor == nullptr || *cursor == nullptr)
        return nullptr;
    char* text = *cursor;
    char* at =
        delimiters != nullptr && *delimiters != '\0' ? std::strpbrk(text, delimiters) : nullptr;
    if (at == nullptr)
    {
        *cursor = nullptr;
    }
    else
    {
        *at = '\0';
        *cursor = at + 1;
    }
    return text;
}

void XAssert_hard(bool condition, const char* expression, const char* file, int line)
{
    if (!condition)
        error("XAssert failed in %s:%d ==> %s", file != nullptr ? file : "(null)", line,
              expression != nullptr ? expression : "(null)");
}

void secureZero(void* p, std::size_t n)
{
    if (p != nullptr)
        explicit_bzero(p, n);
}

void wipeAndFreeText(char* text)
{
    if (text != nullptr)
        secureZero(text, std::strlen(text));
    std::free(text);
}
