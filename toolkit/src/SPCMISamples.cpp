#include "SPCMISamples.h"

#include <cstddef>
#include <cstring>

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

// A float as it is, or 0 when it is NaN or infinite; counted in silenced.
float sample32(const unsigned char* p, int32_t& silenced)
{
    uint32_t bits;
    std::memcpy(&bits, p, 4);
    const bool finite = (bits & 0x7f800000u) != 0x7f800000u;
    silenced += finite ? 0 : 1;
    float v;
    std::memcpy(&v, &bits, 4);
    return finite ? v : 0.0f;
}

} // namespace

namespace spcmi
{

int32_t convertMono(const unsigned char* p, int32_t bps, int32_t n, float* out)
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
        for (int32_t i = 0; i < n; ++i, p += 4)
            out[i] = sample32(p, silenced);
        break;
    }
    return silenced;
}

int32_t convertStereo(const unsigned char* p, int32_t bps, int32_t n, float* first, float* second)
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
        for (int32_t i = 0; i < n; ++i, p += 8)
        {
            first[i] = sample32(p, silenced);
            second[i] = sample32(p + 4, silenced);
        }
        break;
    }
    return silenced;
}

} // namespace spcmi
