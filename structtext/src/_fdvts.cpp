#include "structtext/_fdvts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "structtext/ExportContext.h"
#include "structtext/strutil.h"

_fdvts::_fdvts(const char* name, const char* text)
    : _fdvt(name), text(text != nullptr ? strdup(text) : nullptr)
{
}

_fdvts::~_fdvts()
{
    wipeAndFreeText(text);
    text = nullptr;
}

bool _fdvts::isString() const
{
    return true;
}

bool _fdvts::getInt(int* out) const
{
    *out = 0;
    return false;
}

bool _fdvts::getLong(long* out) const
{
    *out = 0;
    return false;
}

bool _fdvts::getFloat(float* out) const
{
    *out = 0.0f;
    return false;
}

bool _fdvts::getDouble(double* out) const
{
    *out = 0.0;
    return false;
}

bool _fdvts::getString(char** out) const
{
    *out = text;
    return true;
}

_fdvt* _fdvts::clone(const char* newName) const
{
    return new _fdvts(newName, text);
}

void _fdvts::exportValue(ExportContext& context) const
{
    // Raw text ends at the first ']', so a text holding one goes as letter pairs,
    // written straight into the buffer: no copy of the text is left behind.
    const char* t = text != nullptr ? text : "";
    const std::size_t n = std::strlen(t);
    if (std::strchr(t, ']') == nullptr)
    {
        context.append("[", 1);
        context.append(t, n);
        context.append("]", 1);
        return;
    }
    char* at = context.reserve(2 * n + 3);
    if (at == nullptr)
        return;
    *at++ = '@';
    *at++ = '[';
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(t[i]);
        *at++ = static_cast<char>('A' + (byte >> 4));
        *at++ = static_cast<char>('A' + (byte & 0x0F));
    }
    *at = ']';
    context.used += static_cast<std::int32_t>(2 * n + 3);
}
