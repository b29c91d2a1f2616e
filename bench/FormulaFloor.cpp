// The formulas alone. In AVX2: eight lanes a step, in two halves of four, their frames read as the
// player's path reads them (a load a row, permuted, when they lie within eight of the first, else a
// load of four a lane, turned into rows), widened and evaluated by the kernels' own forms over
// lanes. Without AVX2: frame by frame.
#include "FormulaFloor.h"

#include <cstdint>

#include "toolkit/InterpolationKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bench
{
namespace
{

template <int Quality>
void formulaPlain(const float* s0, const float* s1, double x0, double increment, float* l, float* r,
                  int n)
{
    for (int k = 0; k < n; ++k)
    {
        const double x = x0 + k * increment;
        const int32_t i = static_cast<int32_t>(x);
        for (int c = 0; c < (s1 ? 2 : 1); ++c)
        {
            const float* s = (c == 0 ? s0 : s1) + i;
            float v;
            if (Quality == 0)
                v = kernels::linear(s[0], s[1], x, i);
            else if (Quality == 1)
                v = kernels::fourPointLagrange(s[0], s[1], s[2], s[3], x, i);
            else
            {
                const double y[6] = {s[0], s[1], s[2], s[3], s[4], s[5]};
                v = kernels::sixPointLagrange(y, x, i);
            }
            (c == 0 ? l : r)[k] = v;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)

#define BENCH_AVX2 __attribute__((target("avx2")))

// Rows from .. from + 3 of a step of eight lanes, lane l's frame at i[l]: rows[k][h]
// holds frame i + from + k of lanes 4h .. 4h + 3. close: every lane's frame lies
// within 8 of lane 0's, and offsets holds each lane's distance from it.
BENCH_AVX2 inline void rowsOf(const float* s, const int32_t* i, bool close, __m256i offsets,
                              int from, int count, __m128 rows[][2])
{
    if (close)
    {
        for (int k = 0; k < count; ++k)
        {
            const __m256 row =
                _mm256_permutevar8x32_ps(_mm256_loadu_ps(s + i[0] + from + k), offsets);
            rows[k][0] = _mm256_castps256_ps128(row);
            rows[k][1] = _mm256_extractf128_ps(row, 1);
        }
        return;
    }
    for (int h = 0; h < 2; ++h)
    {
        const int32_t* at = i + 4 * h;
        __m128 f0 = _mm_loadu_ps(s + at[0] + from);
        __m128 f1 = _mm_loadu_ps(s + at[1] + from);
        __m128 f2 = _mm_loadu_ps(s + at[2] + from);
        __m128 f3 = _mm_loadu_ps(s + at[3] + from);
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
        const __m128 all[4] = {f0, f1, f2, f3};
        for (int k = 0; k < count; ++k)
            rows[k][h] = all[k];
    }
}

// A step of eight lanes at positions xs, frames is, into out, in two halves of four
// whose chains overlap.
template <int Quality>
BENCH_AVX2 inline void step(const float* s, const double* xs, const int32_t* is, bool close,
                            float* out)
{
    const __m256i offsets =
        close ? _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(is)),
                                 _mm256_set1_epi32(is[0]))
              : _mm256_setzero_si256();
    constexpr int kRows = Quality == 0 ? 2 : Quality == 1 ? 4 : 6;
    __m128 r[6][2];
    rowsOf(s, is, close, offsets, 0, kRows < 4 ? kRows : 4, r);
    if (kRows > 4)
        rowsOf(s, is, close, offsets, 4, kRows - 4, r + 4);
    for (int h = 0; h < 2; ++h)
    {
        const __m256d x = _mm256_load_pd(xs + 4 * h);
        const __m128i frames = _mm_load_si128(reinterpret_cast<const __m128i*>(is + 4 * h));
        if (Quality == 0)
        {
            _mm_storeu_ps(out + 4 * h, kernels::linearFrom(r[0][h], r[1][h], _mm256_cvtpd_ps(x),
                                                           _mm_cvtepi32_ps(frames)));
            continue;
        }
        const __m256d at = _mm256_cvtepi32_pd(frames);
        __m256d y[6];
        for (int k = 0; k < kRows; ++k)
            y[k] = _mm256_cvtps_pd(r[k][h]);
        const __m256d v =
            Quality == 1
                ? kernels::fourPointLagrangeAt(y[0], y[1], y[2], y[3], (x + 1.0) - at)
                : kernels::sixPointLagrangeAt(y[0], y[1], y[2], y[3], y[4], y[5], (x + 2.0) - at);
        _mm_storeu_ps(out + 4 * h, _mm256_cvtpd_ps(v));
    }
}

template <int Quality>
BENCH_AVX2 void formulaAvx2(const float* s0, const float* s1, double x0, double increment, float* l,
                            float* r, int n)
{
    // The positions and their frames first, so that the frames' reads never wait on
    // the conversions that make them.
    constexpr int kMost = 512;
    // Steps of at most 1 keep eight frames within eight of the first: one load a row,
    // permuted, gives each lane its own.
    const bool close = increment <= 1.0;
    alignas(32) double xs[kMost];
    alignas(32) int32_t is[kMost];
    for (int done = 0; done < n; done += kMost)
    {
        const int m = n - done < kMost ? n - done : kMost;
        for (int k = 0; k < m; ++k)
        {
            xs[k] = x0 + static_cast<double>(done + k) * increment;
            is[k] = static_cast<int32_t>(xs[k]);
        }
        for (int k = 0; k + 8 <= m; k += 8)
        {
            step<Quality>(s0, xs + k, is + k, close, l + done + k);
            if (s1)
                step<Quality>(s1, xs + k, is + k, close, r + done + k);
        }
    }
}

#endif

} // namespace

FormulaRun formulaRun(int quality, bool avx2)
{
    static const FormulaRun plain[3] = {formulaPlain<0>, formulaPlain<1>, formulaPlain<2>};
#if defined(__x86_64__) || defined(__i386__)
    static const FormulaRun vector[3] = {formulaAvx2<0>, formulaAvx2<1>, formulaAvx2<2>};
    if (avx2)
        return vector[quality];
#endif
    return plain[quality];
}

} // namespace bench
