#include "structtext/_strd.h"

#include <cstdlib>
#include <cstring>

_strd::_strd(const unsigned char* bytes, int length)
    : bytes(nullptr), length(length > 0 ? length : 0)
{
    this->bytes = new unsigned char[static_cast<std::size_t>(this->length)];
    if (bytes != nullptr)
        std::memcpy(this->bytes, bytes, static_cast<std::size_t>(this->length));
    else
        std::memset(this->bytes, 0, static_cast<std::size_t>(this->length));
}

_strd::~_strd()
{
    delete[] bytes;
    bytes = nullptr;
}

char* _strd::toCString() const
{
    const std::size_t n = static_cast<std::size_t>(length);
    char* text = static_cast<char*>(std::malloc(n + 1));
    if (text == nullptr)
        return nullptr;
    std::memcpy(text, bytes, n);
    text[n] = '\0';
    return text;
}
