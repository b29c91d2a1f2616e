#include "testsupport/Bytes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace testsupport
{

Bytes& Bytes::text(const std::string& s)
{
    data.insert(data.end(), s.begin(), s.end());
    return *this;
}

Bytes& Bytes::u8(unsigned v)
{
    data.push_back(static_cast<unsigned char>(v));
    return *this;
}

Bytes& Bytes::be16(unsigned v)
{
    return u8(v >> 8).u8(v);
}

Bytes& Bytes::be24(unsigned v)
{
    return u8(v >> 16).u8(v >> 8).u8(v);
}

Bytes& Bytes::be32(uint32_t v)
{
    return be16(v >> 16).be16(v);
}

Bytes& Bytes::le16(unsigned v)
{
    return u8(v).u8(v >> 8);
}

Bytes& Bytes::le24(unsigned v)
{
    return u8(v).u8(v >> 8).u8(v >> 16);
}

Bytes& Bytes::le32(uint32_t v)
{
    return le16(v).le16(v >> 16);
}

Bytes& Bytes::ext80(double rate)
{
    if (rate == 0.0)
    {
        for (int k = 0; k < 10; ++k)
            u8(0);
        return *this;
    }
    int e;
    const double m = std::frexp(std::fabs(rate), &e); // rate = m x 2^e, m in [0.5, 1)
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
    const unsigned exponent = static_cast<unsigned>(e - 1 + 16383) | (rate < 0 ? 0x8000u : 0);
    be16(exponent).be32(static_cast<uint32_t>(mantissa >> 32));
    return be32(static_cast<uint32_t>(mantissa));
}

Bytes& Bytes::append(const Bytes& other)
{
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
}

Bytes chunk(const char* id, const Bytes& body, bool bigEndian, bool pad)
{
    Bytes c;
    c.text(std::string(id, 4));
    if (bigEndian)
        c.be32(static_cast<uint32_t>(body.size()));
    else
        c.le32(static_cast<uint32_t>(body.size()));
    c.append(body);
    if (pad && body.size() % 2 == 1)
        c.u8(0);
    return c;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = bytes.data.empty() ||
                    std::fwrite(bytes.data.data(), 1, bytes.data.size(), f) == bytes.data.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace testsupport
