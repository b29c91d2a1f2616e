// Vector routines of the generators: plain loops the compiler vectorises.
// Every routine may work in place (an output may be one of its inputs).
#pragma once

#include <cmath>
#include <cstddef>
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
