#include "structtext/ExportContext.h"

#include <cstdint>
#include <cstring>

#include "structtext/_strd.h"

ExportContext::ExportContext(int initialCapacity, int growth, bool multiLine)
    : failed(false), depth(0), buffer(new _strd(nullptr, initialCapacity)), used(0),
      growth(growth > 0 ? growth : 0), multiLine(multiLine)
{
}

ExportContext::~ExportContext()
{
    delete buffer;
}

char* ExportContext::reserve(std::size_t n)
{
    const std::size_t needed = static_cast<std::size_t>(used) + n;
    if (needed > static_cast<std::size_t>(INT32_MAX))
    {
        failed = true;
        return nullptr;
    }
    if (needed > static_cast<std::size_t>(buffer->length))
    {
        const std::size_t wanted = needed + static_cast<std::size_t>(growth);
        const int capacity =
            static_cast<int>(wanted > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : wanted);
        _strd* larger = new _strd(nullptr, capacity);
        std::memcpy(larger->bytes, buffer->bytes, static_cast<std::size_t>(used));
        delete buffer;
        buffer = larger;
    }
    return reinterpret_cast<char*>(buffer->bytes) + used;
}

void ExportContext::append(const char* bytes, std::size_t n)
{
    char* at = reserve(n);
    if (at == nullptr)
        return;
    std::memcpy(at, bytes, n);
    used += static_cast<std::int32_t>(n);
}

void ExportContext::append(const char* text)
{
    append(text, std::strlen(text));
}

void ExportContext::appendItemPrefix()
{
    if (multiLine)
        appendTabs(depth);
    else
        append(" ", 1);
}

void ExportContext::appendTabs(int count)
{
    for (int i = 0; i < count; ++i)
        append("\t", 1);
}

std::string ExportContext::text() const
{
    return std::string(reinterpret_cast<const char*>(buffer->bytes),
                       static_cast<std::size_t>(used));
}
