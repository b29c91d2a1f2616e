// An owned byte string: exactly length bytes, no terminator, zero bytes allowed.
#pragma once

#include <cstdint>

class _strdz;

class _strd
{
public:
    // Copies length bytes; null bytes give that many zero bytes. A negative length
    // is taken as 0.
    _strd(const unsigned char* bytes, int length);
    virtual ~_strd();

    // The bytes are owned: a copy would free them twice.
    _strd(const _strd&) = delete;
    _strd& operator=(const _strd&) = delete;

    // The bytes and one NUL in a new buffer that the caller frees with free().
    char* toCString() const;
    // The zlib-compressed form, or null with a console error. Defined by the stored
    // patch loader beside _strdz, which only it and its store writer use.
    _strdz* compress() const;

    unsigned char* bytes;
    std::int32_t length;
};
