// Vector routines of the generators: plain loops the compiler vectorises.
// Every routine may work in place (an output may be one of its inputs).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform
{

// out[i] = 0. A memset, not a loop: the fuzz builds check and count every pass of a
// loop, and vectors cleared so were much of a message input's time there.
inline void vclear(float* out, long n)
{
    if (n > 0)
        std::memset(out, 0, static_cast<std::size_t>(n) * sizeof(float));
}

// out[i] = in[i] * scalar
inline void vsmul(const float* in, float scalar, float* out, long n)
{
    for (long i = 0; i < n; ++i)
        out[i] = in[i] * scalar;
}

// out[i] = a[i] * b[i]
inline void vmul(const float* a, const float* b, float* out, long n)
{
    for (long i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

// out[i] = in[i] * scalar + add[i]
inline void vsma(const float* in, float scalar, const float* add, float* out, long n)
{
    for (long i = 0; i < n; ++i)
        out[i] = in[i] * scalar + add[i];
}

// out[i] = a[i] + b[i]
inline void vadd(const float* a, const float* b, float* out, long n)
{
    for (long i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

// out[i] = in[i] / divisor, a true division (not a multiplication by the reciprocal)
inline void vsdiv(const float* in, float divisor, float* out, long n)
{
    for (long i = 0; i < n; ++i)
        out[i] = in[i] / divisor;
}

// v[i] bounded to a finite value in place: beyond the largest float, the largest float
// of its sign; NaN, 0. Every finite value keeps its bits (-0.0 too). Mostly every
// sample is finite: a pass that only reads finds that.
inline void vbound(float* v, long n)
{
    // Adding 1 to the exponent of an infinity or a NaN, its bits without the sign,
    // carries into the sign bit; that of no finite float does.
    uint32_t carries = 0;
#pragma GCC unroll 4
    for (long i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, v + i, sizeof bits);
        carries |= (bits & 0x7fffffffu) + 0x00800000u;
    }
    if ((carries & 0x80000000u) == 0)
        return;
    for (long i = 0; i < n; ++i)
    {
        const float x = v[i];
        if (!(std::fabs(x) <= FLT_MAX))
            v[i] = x > 0.0f ? FLT_MAX : x < 0.0f ? -FLT_MAX : 0.0f;
    }
}

// The largest |in[i]|; 0 for an empty vector.
inline float maxmgv(const float* in, long n)
{
    float m = 0.0f;
    for (long i = 0; i < n; ++i)
    {
        const float a = std::fabs(in[i]);
        if (a > m)
            m = a;
    }
    return m;
}

} // namespace platform
