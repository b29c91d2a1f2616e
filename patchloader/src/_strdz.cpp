#include "patchloader/_strdz.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "host/console.h"
#include "structtext/strutil.h"

_strdz::_strdz(const unsigned char* bytes, int length, std::int32_t uncompressedLength)
    : _strd(bytes, length), uncompressedLength(uncompressedLength)
{
}

_strdz::~_strdz() = default;

_strd* _strdz::uncompress() const
{
    if (uncompressedLength < 0)
    {
        error("Error decompress data\n");
        return nullptr;
    }
    const uLong expected = static_cast<uLong>(uncompressedLength);
    // One byte more than asked for, so that an empty text still has a buffer.
    auto* text = static_cast<unsigned char*>(std::malloc(expected + 1));
    if (text == nullptr)
    {
        error("Error decompress data\n");
        return nullptr;
    }
    uLongf produced = expected;
    const int status = ::uncompress(text, &produced, bytes, static_cast<uLong>(length));
    _strd* plain = nullptr;
    if (status != Z_OK)
        error("Error decompress data\n");
    else if (produced != expected)
        error("Error extracting data\n");
    else
        plain = new _strd(text, uncompressedLength);
    secureZero(text, expected + 1);
    std::free(text);
    return plain;
}

_strdz* _strd::compress() const
{
    const uLong size = static_cast<uLong>(length);
    // Incompressible texts of more than a few megabytes need more than 1000 bytes spare.
    const uLong room = std::max<uLong>(size + 1000, compressBound(size));
    auto* work = static_cast<unsigned char*>(std::malloc(room));
    if (work == nullptr)
    {
        error("Compress err:%d", Z_MEM_ERROR);
        return nullptr;
    }
    uLongf produced = room;
    const int status = ::compress(work, &produced, bytes, size);
    _strdz* packed = nullptr;
    if (status != Z_OK)
        error("Compress err:%d", status);
    else if (produced > 0x7fffffffUL)
        error("Compress err:%d", Z_BUF_ERROR);
    else
        packed = new _strdz(work, static_cast<int>(produced), length);
    secureZero(work, room);
    std::free(work);
    return packed;
}
