// The frame loop in SSE2 registers, for processors without AVX2: steps of four
// frames, one lane per frame, evaluated with the kernel's own arithmetic
// (InterpolationKernels.h).
#include "KernelBatches.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

#define VINDRASOL_SSE2 __attribute__((target("sse2")))

namespace kernels
{
namespace
{

// Frames a step: two vectors of two doubles, whose chains of dependent
// operations overlap; one vector of four floats for the linear kernel.
constexpr int kStep = 4;

typedef double Doubles4 __attribute__((vector_size(32)));

union Lanes
{
    Doubles4 all;
    __m128d half[2]; // lanes 0-1, 2-3
};

// A step's positions and their frames i (x truncated).
struct Step
{
    static constexpr int kFrames = kStep;
    Lanes x;
    Lanes i;
    __m128i frames;
    const int32_t* frame; // the same frames in memory: own or given
    int32_t own[kStep];
};

// False when a frame of the step has a neighbour at or past the region end.
VINDRASOL_SSE2 inline bool loadStep(const double* x, int32_t lastDirect, Step& s)
{
    __m128i i[2];
    for (int h = 0; h < 2; ++h)
    {
        s.x.half[h] = _mm_loadu_pd(x + 2 * h);
        i[h] = _mm_cvttpd_epi32(s.x.half[h]);
        s.i.half[h] = _mm_cvtepi32_pd(i[h]);
    }
    s.frames = _mm_unpacklo_epi64(i[0], i[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.own), s.frames);
    s.frame = s.own;
    return _mm_movemask_epi8(_mm_cmpgt_epi32(s.frames, _mm_set1_epi32(lastDirect))) == 0;
}

VINDRASOL_SSE2 inline void loadDirectStep(const double* x, const int32_t* frame, Step& s)
{
    s.frames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame));
    for (int h = 0; h < 2; ++h)
    {
        s.x.half[h] = _mm_loadu_pd(x + 2 * h);
        s.i.half[h] = _mm_cvtepi32_pd(h == 0 ? s.frames : _mm_srli_si128(s.frames, 8));
    }
    s.frame = frame;
}

// Two floats at p, in the low half.
VINDRASOL_SSE2 inline __m128 loadPair(const float* p)
{
    return _mm_castsi128_ps(_mm_loadu_si64(p));
}

// Frames i .. i + 3, and i + 4, i + 5 when six, of lanes h * 2 and h * 2 + 1,
// widened: y[k] holds frame i + k.
VINDRASOL_SSE2 inline void frames(const float* s, const Step& step, int h, int count, Lanes y[])
{
    const int32_t* i = step.frame + 2 * h;
    const __m128 f0 = _mm_loadu_ps(s + i[0]);
    const __m128 f1 = _mm_loadu_ps(s + i[1]);
    const __m128 lo = _mm_unpacklo_ps(f0, f1); // frames i, i + 1 of both lanes
    const __m128 hi = _mm_unpackhi_ps(f0, f1); // frames i + 2, i + 3
    y[0].half[h] = _mm_cvtps_pd(lo);
    y[1].half[h] = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
    y[2].half[h] = _mm_cvtps_pd(hi);
    y[3].half[h] = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
    if (count == 6)
    {
        const __m128 tail = _mm_unpacklo_ps(loadPair(s + i[0] + 4), loadPair(s + i[1] + 4));
        y[4].half[h] = _mm_cvtps_pd(tail);
        y[5].half[h] = _mm_cvtps_pd(_mm_movehl_ps(tail, tail));
    }
}

VINDRASOL_SSE2 inline void store(float* out, const Lanes& v)
{
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(v.half[0]), _mm_cvtpd_ps(v.half[1])));
}

VINDRASOL_SSE2 inline void evalStep(Linear, const float* s, const Step& step, float* out)
{
    const int32_t* i = step.frame;
    const __m128 u01 = _mm_unpacklo_ps(loadPair(s + i[0]), loadPair(s + i[1]));
    const __m128 u23 = _mm_unpacklo_ps(loadPair(s + i[2]), loadPair(s + i[3]));
    const __m128 xf = _mm_movelh_ps(_mm_cvtpd_ps(step.x.half[0]), _mm_cvtpd_ps(step.x.half[1]));
    _mm_storeu_ps(out, linearFrom(_mm_movelh_ps(u01, u23), _mm_movehl_ps(u23, u01), xf,
                                  _mm_cvtepi32_ps(step.frames)));
}

VINDRASOL_SSE2 inline void evalStep(FourPoint, const float* s, const Step& step, float* out)
{
    Lanes p[4], v;
    frames(s, step, 0, 4, p);
    frames(s, step, 1, 4, p);
    const Doubles4 t = (step.x.all + 1.0) - step.i.all;
    v.all = fourPointLagrangeAt(p[0].all, p[1].all, p[2].all, p[3].all, t);
    store(out, v);
}

VINDRASOL_SSE2 inline void evalStep(SixPoint, const float* s, const Step& step, float* out)
{
    Lanes y[6], v;
    frames(s, step, 0, 6, y);
    frames(s, step, 1, 6, y);
    const Doubles4 t = (step.x.all + 2.0) - step.i.all;
    v.all = sixPointLagrangeAt(y[0].all, y[1].all, y[2].all, y[3].all, y[4].all, y[5].all, t);
    store(out, v);
}

// SSE2 has no permutation of lanes by a vector of indices: a close step is any step.
template <class Kernel>
VINDRASOL_SSE2 inline void evalCloseStep(Kernel k, const float* s, const Step& step, float* out)
{
    evalStep(k, s, step, out);
}

template <class Kernel, bool Stereo>
VINDRASOL_SSE2 int run(Cursor& c, const Region& r, float* outL, float* outR, int n)
{
    return runSteps<Kernel, Stereo, Step>(c, r, outL, outR, n);
}

const Batches kSse2 = {
    {run<Linear, false>, run<Linear, true>},
    {run<FourPoint, false>, run<FourPoint, true>},
    {run<SixPoint, false>, run<SixPoint, true>},
};

} // namespace

const Batches* sse2Batches()
{
    return &kSse2;
}

} // namespace kernels

#else

const kernels::Batches* kernels::sse2Batches()
{
    return nullptr;
}

#endif
