#include "SPCMISamples.h"

#include <cstddef>
#include <cstring>

#include "toolkit/BufferAudio.h"

namespace
{

float sample16(const unsigned char* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return static_cast<float>(v) / 32767.0f;
}

// The format leaves 3-byte samples open: they are read as native-order signed
// 24-bit numbers divided by 8388607, as the 2-byte samples are by 32767.
float sample24(const unsigned char* p)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const uint32_t u = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
#else
    const uint32_t u = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
#endif
    const int32_t v = static_cast<int32_t>(u ^ 0x800000u) - 0x800000;
    return static_cast<float>(v) / 8388607.0f;
}

// A float's bits as they are, or 0 when it is NaN or infinite: integer steps only,
// which the compiler vectorises with the counting and the largest magnitude
// (BufferAudio::largestMagnitude) around them.
inline uint32_t finiteBits(const unsigned char* p, int32_t& notFinite)
{
    uint32_t bits;
    std::memcpy(&bits, p, 4);
    notFinite = (bits & 0x7f800000u) == 0x7f800000u;
    return notFinite ? 0u : bits;
}

inline int32_t larger(int32_t most, uint32_t bits)
{
    const int32_t magnitude = static_cast<int32_t>(bits & 0x7fffffffu);
    return magnitude > most ? magnitude : most;
}

} // namespace

namespace spcmi
{

int32_t convertMono(const unsigned char* p, int32_t bps, int32_t n, float* __restrict out,
                    int32_t& most)
{
    int32_t silenced = 0;
    switch (bps)
    {
    case 2:
        for (int32_t i = 0; i < n; ++i, p += 2)
            out[i] = sample16(p);
        break;
    case 3:
        for (int32_t i = 0; i < n; ++i, p += 3)
            out[i] = sample24(p);
        break;
    default:
    {
        int32_t m = most;
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t bad;
            const uint32_t bits = finiteBits(p + 4 * i, bad);
            silenced += bad;
            m = larger(m, bits);
            std::memcpy(out + i, &bits, 4);
        }
        most = m;
        return silenced;
    }
    }
    most = BufferAudio::largestMagnitude(out, static_cast<size_t>(n > 0 ? n : 0), most);
    return silenced;
}

int32_t convertStereo(const unsigned char* p, int32_t bps, int32_t n, float* __restrict first,
                      float* __restrict second, int32_t& most)
{
    int32_t silenced = 0;
    switch (bps)
    {
    case 2:
        for (int32_t i = 0; i < n; ++i, p += 4)
        {
            first[i] = sample16(p);
            second[i] = sample16(p + 2);
        }
        break;
    case 3:
        for (int32_t i = 0; i < n; ++i, p += 6)
        {
            first[i] = sample24(p);
            second[i] = sample24(p + 3);
        }
        break;
    default:
    {
        int32_t m = most;
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t badA, badB;
            const uint32_t a = finiteBits(p + 8 * i, badA);
            const uint32_t b = finiteBits(p + 8 * i + 4, badB);
            silenced += badA + badB;
            m = larger(larger(m, a), b);
            std::memcpy(first + i, &a, 4);
            std::memcpy(second + i, &b, 4);
        }
        most = m;
        return silenced;
    }
    }
    const size_t frames = static_cast<size_t>(n > 0 ? n : 0);
    most = BufferAudio::largestMagnitude(first, frames, most);
    most = BufferAudio::largestMagnitude(second, frames, most);
    return silenced;
}

} // namespace spcmi
