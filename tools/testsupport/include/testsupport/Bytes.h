// Hand-made files: the bytes of a header or a chunk, built field by field, and
// written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

// Bytes appended in order: text, single bytes, and integers of 16, 24 and 32 bits in
// either byte order. Each call returns the builder, so that fields chain.
class Bytes
{
public:
    Bytes& text(const std::string& s);
    Bytes& u8(unsigned v);
    Bytes& be16(unsigned v);
    Bytes& be24(unsigned v);
    Bytes& be32(uint32_t v);
    Bytes& le16(unsigned v);
    Bytes& le24(unsigned v);
    Bytes& le32(uint32_t v);
    // A finite rate as an 80-bit big-endian extended float (the AIFF sample rate).
    Bytes& ext80(double rate);
    Bytes& append(const Bytes& other);
    std::size_t size() const { return data.size(); }

    std::vector<unsigned char> data;
};

// A chunk: its four-character id, the body's size (big-endian for AIFF, little-endian
// for RIFF), the body, and a pad byte after a body of odd size unless pad is false.
Bytes chunk(const char* id, const Bytes& body, bool bigEndian, bool pad = true);

// Writes bytes to path, making the folders above it; false when that fails.
bool writeFile(const std::string& path, const Bytes& bytes);

} // namespace testsupport
