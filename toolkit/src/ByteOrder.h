// Integer fields of sample files, assembled byte by byte whatever the host's order.
#pragma once

#include <cstdint>

namespace byteorder
{

inline uint16_t be16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[1] << 8) | p[0]);
}

inline uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline uint32_t le32(const unsigned char* p)
{
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Signed 24-bit values, sign-extended from bit 23.
inline int32_t be24(const unsigned char* p)
{
    const uint32_t u = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    return static_cast<int32_t>(u ^ 0x800000u) - 0x800000;
}

inline int32_t le24(const unsigned char* p)
{
    const uint32_t u = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    return static_cast<int32_t>(u ^ 0x800000u) - 0x800000;
}

} // namespace byteorder
