// Fixtures of the sound tests: byte-built files in a temporary folder and the
// errors the host console received.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/runtime.h"
#include "gtest/gtest.h"

namespace coretest
{

class Bytes
{
public:
    Bytes& text(const std::string& s)
    {
        for (char ch : s)
            data.push_back(static_cast<unsigned char>(ch));
        return *this;
    }
    Bytes& u8(unsigned v)
    {
        data.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& be24(unsigned v) { return u8(v >> 16).u8(v >> 8).u8(v); }
    Bytes& be32(uint32_t v) { return be16(v >> 16).be16(v); }
    Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& le24(unsigned v) { return u8(v).u8(v >> 8).u8(v >> 16); }
    Bytes& le32(uint32_t v) { return le16(v).le16(v >> 16); }
    Bytes& append(const Bytes& other)
    {
        for (unsigned char byte : other.data)
            data.push_back(byte);
        return *this;
    }
    // 80-bit extended big-endian of a finite rate.
    Bytes& ext80(double rate)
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
    size_t size() const { return data.size(); }

    std::vector<unsigned char> data;
};

// A chunk with a big-endian (AIFF) or little-endian (RIFF) size and its pad byte.
inline Bytes chunk(const char* id, const Bytes& body, bool bigEndian, bool pad = true)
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

// A file in the test's temporary folder, removed when the test ends.
class TempFile
{
public:
    explicit TempFile(const std::string& name)
        : path(testing::TempDir() + "vd_core_" + std::to_string(getpid()) + "_" + name)
    {
    }
    TempFile(const std::string& name, const Bytes& bytes) : TempFile(name) { write(bytes); }
    ~TempFile() { std::remove(path.c_str()); }

    void write(const Bytes& bytes) const
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.data.empty())
            fwrite(bytes.data.data(), 1, bytes.data.size(), f);
        fclose(f);
    }

    const std::string path;
};

inline std::vector<std::string> errorTexts()
{
    std::vector<std::string> texts;
    for (const host::ConsoleLine& line : host::console_lines())
    {
        if (line.kind == host::ConsoleLine::Error)
            texts.push_back(line.text);
    }
    return texts;
}

} // namespace coretest
