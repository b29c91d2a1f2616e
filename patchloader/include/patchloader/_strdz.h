// A compressed byte string: a zlib stream and the length of the text it holds.
#pragma once

#include <cstdint>

#include "structtext/_strd.h"

class _strdz : public _strd
{
public:
    _strdz(const unsigned char* bytes, int length, std::int32_t uncompressedLength);
    ~_strdz() override;

    // The text, exactly uncompressedLength bytes; null with the console error "Error
    // decompress data\n" when zlib fails (a negative length fails so) or "Error
    // extracting data\n" when the text has another length.
    _strd* uncompress() const;

    std::int32_t uncompressedLength;
};
