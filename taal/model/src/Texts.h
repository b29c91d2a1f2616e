// Owned texts of the taal model: new[] copies, never null.
#pragma once

#include <cstring>

// A copy of text; null copies as "".
inline char* copyText(const char* text)
{
    const char* from = text != nullptr ? text : "";
    const std::size_t size = std::strlen(from) + 1;
    char* copy = new char[size];
    std::memcpy(copy, from, size);
    return copy;
}

inline void freeText(char*& text)
{
    delete[] text;
    text = nullptr;
}
