// The frame loop in AVX2 registers: steps of eight frames, one lane per frame,
// evaluated with the kernel's own arithmetic (InterpolationKernels.h). The target
// leaves out "fma", so no multiply and add are ever fused.
#include "KernelBatches.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define VINDRASOL_AVX2 __attribute__((target("avx2")))

namespace kernels
{
namespace
{

// Frames a step: two vectors of four doubles, whose chains of dependent
// operations overlap; one vector of eight floats for the linear kernel.
constexpr int kStep = 8;

typedef double Doubles8 __attribute__((vector_size(64)));

union Lanes
{
    Doubles8 all;
    __m256d half[2]; // lanes 0-3, 4-7
};

// A step's positions and their frames i (x truncated).
struct Step
{
    static constexpr int kFrames = kStep;
    Lanes x;
    Lanes i;
    __m128i frames[2];
    const int32_t* frame; // the same frames in memory: own or given
    int32_t own[kStep];
};

// False when a frame of the step has a neighbour at or past the region end.
VINDRASOL_AVX2 inline bool loadStep(const double* x, int32_t lastDirect, Step& s)
{
    __m128i wraps = _mm_setzero_si128();
    for (int h = 0; h < 2; ++h)
    {
        s.x.half[h] = _mm256_loadu_pd(x + 4 * h);
        s.frames[h] = _mm256_cvttpd_epi32(s.x.half[h]);
        s.i.half[h] = _mm256_cvtepi32_pd(s.frames[h]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.own + 4 * h), s.frames[h]);
        wraps = _mm_or_si128(wraps, _mm_cmpgt_epi32(s.frames[h], _mm_set1_epi32(lastDirect)));
    }
    s.frame = s.own;
    return _mm_testz_si128(wraps, wraps) != 0;
}

VINDRASOL_AVX2 inline void loadDirectStep(const double* x, const int32_t* frame, Step& s)
{
    for (int h = 0; h < 2; ++h)
    {
        s.x.half[h] = _mm256_loadu_pd(x + 4 * h);
        s.frames[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + 4 * h));
        s.i.half[h] = _mm256_cvtepi32_pd(s.frames[h]);
    }
    s.frame = frame;
}

// Two floats at p, in the low half.
VINDRASOL_AVX2 inline __m128 loadPair(const float* p)
{
    return _mm_castsi128_ps(_mm_loadu_si64(p));
}

// Frames i + from and i + from + 1 of four lanes, i = frame[0 .. 3].
VINDRASOL_AVX2 inline void pairs(const float* s, const int32_t* i, int from, __m128& a, __m128& b)
{
    const __m128 u01 = _mm_unpacklo_ps(loadPair(s + i[0] + from), loadPair(s + i[1] + from));
    const __m128 u23 = _mm_unpacklo_ps(loadPair(s + i[2] + from), loadPair(s + i[3] + from));
    a = _mm_movelh_ps(u01, u23);
    b = _mm_movehl_ps(u23, u01);
}

// Frames i .. i + 3 of lanes h * 4 .. h * 4 + 3, widened: y[k] holds frame i + k.
VINDRASOL_AVX2 inline void fours(const float* s, const Step& step, int h, Lanes y[4])
{
    const int32_t* i = step.frame + 4 * h;
    __m128 f0 = _mm_loadu_ps(s + i[0]);
    __m128 f1 = _mm_loadu_ps(s + i[1]);
    __m128 f2 = _mm_loadu_ps(s + i[2]);
    __m128 f3 = _mm_loadu_ps(s + i[3]);
    _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
    y[0].half[h] = _mm256_cvtps_pd(f0);
    y[1].half[h] = _mm256_cvtps_pd(f1);
    y[2].half[h] = _mm256_cvtps_pd(f2);
    y[3].half[h] = _mm256_cvtps_pd(f3);
}

VINDRASOL_AVX2 inline void store(float* out, const Lanes& v)
{
    for (int h = 0; h < 2; ++h)
        _mm_storeu_ps(out + 4 * h, _mm256_cvtpd_ps(v.half[h]));
}

// In halves of four lanes: clang 14 refuses a call that returns eight floats from a
// function built without AVX, even one always inlined. The kernel is lane by lane, so
// the halves give the same floats.
VINDRASOL_AVX2 inline void evalStep(Linear, const float* s, const Step& step, float* out)
{
    for (int h = 0; h < 2; ++h)
    {
        __m128 a, b;
        pairs(s, step.frame + 4 * h, 0, a, b);
        const __m128 xf = _mm256_cvtpd_ps(step.x.half[h]);
        const __m128 fi = _mm_cvtepi32_ps(step.frames[h]);
        _mm_storeu_ps(out + 4 * h, linearFrom(a, b, xf, fi));
    }
}

VINDRASOL_AVX2 inline void evalStep(FourPoint, const float* s, const Step& step, float* out)
{
    Lanes p[4], v;
    fours(s, step, 0, p);
    fours(s, step, 1, p);
    const Doubles8 t = (step.x.all + 1.0) - step.i.all;
    v.all = fourPointLagrangeAt(p[0].all, p[1].all, p[2].all, p[3].all, t);
    store(out, v);
}

VINDRASOL_AVX2 inline void evalStep(SixPoint, const float* s, const Step& step, float* out)
{
    Lanes y[6], v;
    for (int h = 0; h < 2; ++h)
    {
        fours(s, step, h, y);
        __m128 y4, y5;
        pairs(s, step.frame + 4 * h, 4, y4, y5);
        y[4].half[h] = _mm256_cvtps_pd(y4);
        y[5].half[h] = _mm256_cvtps_pd(y5);
    }
    const Doubles8 t = (step.x.all + 2.0) - step.i.all;
    v.all = sixPointLagrangeAt(y[0].all, y[1].all, y[2].all, y[3].all, y[4].all, y[5].all, t);
    store(out, v);
}

// A close step's frames as offsets from its first: eight frames from the first on,
// one load, permuted by them, give each lane its own.
VINDRASOL_AVX2 inline __m256i offsets(const Step& step)
{
    return _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(step.frame)),
                            _mm256_set1_epi32(step.frame[0]));
}

VINDRASOL_AVX2 inline __m256 permutedAt(const float* p, __m256i offsets)
{
    return _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), offsets);
}

VINDRASOL_AVX2 inline __m128 halfOf(__m256 v, int h)
{
    return h == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
}

VINDRASOL_AVX2 inline void evalCloseStep(Linear, const float* s, const Step& step, float* out)
{
    const __m256i o = offsets(step);
    const float* first = s + step.frame[0];
    const __m256 a = permutedAt(first, o);
    const __m256 b = permutedAt(first + 1, o);
    for (int h = 0; h < 2; ++h)
    {
        const __m128 xf = _mm256_cvtpd_ps(step.x.half[h]);
        const __m128 fi = _mm_cvtepi32_ps(step.frames[h]);
        _mm_storeu_ps(out + 4 * h, linearFrom(halfOf(a, h), halfOf(b, h), xf, fi));
    }
}

VINDRASOL_AVX2 inline void evalCloseStep(FourPoint, const float* s, const Step& step, float* out)
{
    const __m256i o = offsets(step);
    const float* first = s + step.frame[0];
    Lanes p[4], v;
    for (int k = 0; k < 4; ++k)
    {
        const __m256 row = permutedAt(first + k, o); // frame i + k of each lane
        for (int h = 0; h < 2; ++h)
            p[k].half[h] = _mm256_cvtps_pd(halfOf(row, h));
    }
    const Doubles8 t = (step.x.all + 1.0) - step.i.all;
    v.all = fourPointLagrangeAt(p[0].all, p[1].all, p[2].all, p[3].all, t);
    store(out, v);
}

VINDRASOL_AVX2 inline void evalCloseStep(SixPoint, const float* s, const Step& step, float* out)
{
    evalStep(SixPoint(), s, step, out);
}

template <class Kernel, bool Stereo>
VINDRASOL_AVX2 int run(Cursor& c, const Region& r, float* outL, float* outR, int n)
{
    return runSteps<Kernel, Stereo, Step>(c, r, outL, outR, n);
}

const Batches kAvx2 = {
    {run<Linear, false>, run<Linear, true>},
    {run<FourPoint, false>, run<FourPoint, true>},
    {run<SixPoint, false>, run<SixPoint, true>},
};

} // namespace

const Batches* avx2Batches()
{
    return &kAvx2;
}

} // namespace kernels

#else

const kernels::Batches* kernels::avx2Batches()
{
    return nullptr;
}

#endif
