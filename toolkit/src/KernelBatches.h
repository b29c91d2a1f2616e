// The interpolation kernels with their reads around the region end, and the
// frame loop that runs them: one frame at a time (the reference), or several
// frames at once in vector registers (KernelBatches_*.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "toolkit/InterpolationKernels.h"

namespace kernels
{

// The frames a render reads: one or two channels of the region [rs, re), read as a
// circle past its end.
struct Region
{
    const float* ch0;
    const float* ch1;
    int32_t rs;
    int32_t re;

    // Frame j >= re stands for rs + (j - re), wrapped again for regions shorter than
    // a kernel's reach so that nothing outside the region is read.
    int32_t at(int32_t j) const { return j < re ? j : rs + (j - re) % (re - rs); }
};

// The frame loop's position: it advances by the increment, wraps when the region
// repeats, and stops at the region's end.
struct Cursor
{
    double position;
    double increment;
    double loopStart;
    double loopEnd;
    bool loop;
    int32_t loopCount;

    // One step; false when the region has run out: the sample of this step is silent.
    bool advance()
    {
        position = position + increment;
        if (position >= loopEnd)
        {
            if (!loop || loopCount <= 1)
                return false;
            --loopCount;
            position = position + loopStart - loopEnd;
            // An increment beyond the region's length wraps more than once.
            if (position >= loopEnd)
                position = loopStart + std::fmod(position - loopStart, loopEnd - loopStart);
            if (!(position < loopEnd))
                position = loopStart;
        }
        return true;
    }
};

// How many of up to most steps of the cursor provably add the same amount d, each
// (0 where it cannot tell). Within a binade [2^(e-1), 2^e) the doubles are the
// multiples of u = 2^(e-53), and position + increment, with its sum below 2^e,
// rounds to position + d, d the increment rounded to a multiple of u (unless it lies
// half way: then the rounding follows the position's last bit). So the k-th such step
// ends at position + k x d, exactly, while each stays below the loop end and a unit
// short of 2^e.
inline int equalStepsAhead(const Cursor& c, int most, double& d)
{
    constexpr double kShortRun = 8.0;
    const double p = c.position;
    if (!(p >= 1.0) || most <= 0)
        return 0;
    // p's binade from its exponent bits: u, 1 / u and 2^e as doubles of one bit.
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    const uint64_t biased = bits >> 52; // 1023 .. 2046 for a finite p >= 1
    if (biased > 2046)
        return 0;
    auto power = [](uint64_t exponentBits)
    {
        double v;
        exponentBits <<= 52;
        std::memcpy(&v, &exponentBits, sizeof v);
        return v;
    };
    // A run of a few steps saves less than planning it costs (the binades a sound's
    // first frames pass through are short): those steps are taken one by one.
    const double top = power(biased + 1);
    if ((c.loopEnd < top ? c.loopEnd : top) - p < kShortRun * c.increment)
        return 0;
    const double u = power(biased - 52);
    const double q = c.increment * power(2098 - biased); // exact: the inverse of u
    if (!(q < 0x1p53))
        return 0; // a step past the binade
    const double whole = static_cast<double>(static_cast<int64_t>(q));
    const double part = q - whole; // exact
    if (part == 0.5)
        return 0;
    d = (part < 0.5 ? whole : whole + 1.0) * u;
    if (d == 0.0)
        return p < c.loopEnd ? most : 0; // the position never moves
    // Neither is a NaN: a comparison, not a call to fmin.
    const double last = top - u;
    const double limit = c.loopEnd < last ? c.loopEnd : last;
    // Mostly all of them fit, and this needs no division. If p + most x d, exact,
    // lies below limit, it is a multiple of u inside the binade, so exact; if not,
    // its rounding is not below limit either.
    if (p + most * d < limit)
        return most;
    // Every p + k x d below limit is a multiple of u inside the binade, so exact, and
    // so is each comparison.
    double m = std::floor((limit - p) / d);
    m = m > most ? most : (m > 0.0 ? m : 0.0);
    while (m > 0.0 && !(p + m * d < limit))
        m -= 1.0;
    while (m < most && p + (m + 1.0) * d < limit)
        m += 1.0;
    return static_cast<int>(m);
}

// Takes up to most such steps at once; how many it took.
inline int equalSteps(Cursor& c, int most)
{
    double d = 0.0;
    const int m = equalStepsAhead(c, most, d);
    if (m > 0)
        c.position = c.position + m * d;
    return m;
}

// Renders up to n samples of one or two channels (outR null for one) from the
// cursor on; returns the samples written before the region ran out, n when it
// did not. Every path writes the bits referenceFrames writes.
using FrameRun = int (*)(Cursor& c, const Region& r, float* outL, float* outR, int n);

// A path's runs, by the number of channels less one.
struct Batches
{
    FrameRun linear[2];
    FrameRun fourPoint[2];
    FrameRun sixPoint[2];
};

// Null when the processor or the build has no such path.
const Batches* sse2Batches();
const Batches* avx2Batches();
// The batches renders use; null for the frame-by-frame reference.
const Batches* activeBatches();

struct Linear
{
    // The frames past i that the kernel reads.
    static constexpr int32_t kReach = 1;
    static FrameRun of(const Batches& b, bool stereo) { return b.linear[stereo]; }

    static float eval(const float* s, const Region& r, int32_t i, double x)
    {
        if (i < r.re - 1)
            return linear(s[i], s[i + 1], x, i);
        return linear(s[r.re - 1], s[r.rs], x, i);
    }
};

struct FourPoint
{
    static constexpr int32_t kReach = 3;
    static FrameRun of(const Batches& b, bool stereo) { return b.fourPoint[stereo]; }

    static float eval(const float* s, const Region& r, int32_t i, double x)
    {
        if (i < r.re - 3)
            return fourPointLagrange(s[i], s[i + 1], s[i + 2], s[i + 3], x, i);
        return fourPointLagrange(s[i], s[r.at(i + 1)], s[r.at(i + 2)], s[r.at(i + 3)], x, i);
    }
};

struct SixPoint
{
    static constexpr int32_t kReach = 5;
    static FrameRun of(const Batches& b, bool stereo) { return b.sixPoint[stereo]; }

    static float eval(const float* s, const Region& r, int32_t i, double x)
    {
        double y[6];
        if (i < r.re - 5)
        {
            for (int k = 0; k < 6; ++k)
                y[k] = s[i + k];
        }
        else
        {
            for (int k = 0; k < 6; ++k)
                y[k] = s[r.at(i + k)];
        }
        return sixPointLagrange(y, x, i);
    }
};

// The reference render, one frame at a time: the sample for position x is written
// after the position has advanced past it, so the end test comes first.
template <class Kernel, bool Stereo>
int referenceFrames(Cursor& c, const Region& r, float* outL, float* outR, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const double x = c.position;
        const int32_t i = static_cast<int32_t>(x);
        if (!c.advance())
            return k;
        outL[k] = Kernel::eval(r.ch0, r, i, x);
        if (Stereo)
            outR[k] = Kernel::eval(r.ch1, r, i, x);
    }
    return n;
}

// The positions of a vectorised render, taken from the cursor one after the other;
// a run of steps that add the same amount (equalStepsAhead) is written as
// position + k x d, free of the chain of additions. finish leaves the cursor where
// the steps taken have brought it.
class Positions
{
public:
    // ahead: the most steps the render will take; a run is planned no further.
    Positions(Cursor& c, int ahead) : c_(c), local_(c), ahead_(ahead) {}

    // Up to n positions into x; fewer when the region ran out.
    __attribute__((always_inline)) int take(double* x, int n)
    {
        int k = 0;
        while (k < n)
        {
            if (at_ == planned_)
            {
                local_.position = base_ + planned_ * d_;
                base_ = local_.position;
                at_ = planned_ = 0;
                planned_ = equalStepsAhead(local_, ahead_, d_);
                if (planned_ == 0)
                {
                    // One step by the recurrence: a wrap, a stop, a new binade.
                    x[k] = local_.position;
                    if (!local_.advance())
                    {
                        base_ = local_.position;
                        return k;
                    }
                    base_ = local_.position;
                    ++k;
                    continue;
                }
            }
            const int m = n - k < planned_ - at_ ? n - k : planned_ - at_;
            // Locals the stores to x cannot alias.
            const double base = base_, d = d_;
            const int at = at_;
            for (int j = 0; j < m; ++j)
                x[k + j] = base + static_cast<double>(at + j) * d;
            at_ += m;
            k += m;
        }
        return k;
    }

    // How many of the next positions belong to one run of equal steps (planning the
    // next run when the last is used up): take writes those free of the chain. 0 when
    // the next one is a step by the recurrence.
    __attribute__((always_inline)) int runLeft()
    {
        if (at_ == planned_)
        {
            local_.position = base_ + planned_ * d_;
            base_ = local_.position;
            at_ = planned_ = 0;
            planned_ = equalStepsAhead(local_, ahead_, d_);
        }
        return planned_ - at_;
    }

    // What each step of the run adds.
    double step() const { return d_; }

    void finish()
    {
        local_.position = base_ + at_ * d_;
        c_ = local_;
    }

private:
    Cursor& c_;
    Cursor local_;
    double base_ = local_.position; // the position before the run's first step
    double d_ = 0.0;
    int planned_ = 0; // steps of the run
    int at_ = 0;      // steps of it taken
    int ahead_;
};

// The kernel at positions already taken from the cursor.
template <class Kernel, bool Stereo>
void evalFrames(const Region& r, const double* x, int n, float* outL, float* outR)
{
    for (int k = 0; k < n; ++k)
    {
        const int32_t i = static_cast<int32_t>(x[k]);
        outL[k] = Kernel::eval(r.ch0, r, i, x[k]);
        if (Stereo)
            outR[k] = Kernel::eval(r.ch1, r, i, x[k]);
    }
}

// The vectorised render. The kernel evaluates a step of Step::kFrames frames at
// once (evalStep). A run of equal steps gives all of its positions at once; where
// positions come from the serial recurrence, they are taken a step at a time, one
// step ahead of the kernel, so that the chain of additions and the kernel's
// arithmetic overlap. A step with a frame whose neighbours wrap at the
// region end (loadStep refuses it) and the frames after the last whole step take
// the scalar kernel. Each path gives its Step type, loadStep, loadDirectStep (a
// step known to read inside the region, its frames given), evalStep and
// evalCloseStep (a step whose frames lie within Step::kFrames of its first, which
// may read the region from its first frame up to Step::kFrames - 1 + the kernel's
// reach beyond it); this is
// always inlined into the path's own function, so that it compiles for the path's
// vector unit.
template <class Kernel, bool Stereo, class Step>
__attribute__((always_inline)) inline int runSteps(Cursor& c, const Region& r, float* outL,
                                                   float* outR, int n)
{
    constexpr int kRun = 128; // positions held at once
    const int32_t lastDirect = r.re - 1 - Kernel::kReach;
    alignas(32) double x[kRun];
    alignas(32) int32_t frames[kRun];
    Positions positions(c, n);
    int done = 0;
    while (done < n)
    {
        int wanted = n - done < kRun ? n - done : kRun;
        float* left = outL + done;
        float* right = Stereo ? outR + done : nullptr;
        int taken;
        bool ended = false;
        const int inRun = positions.runLeft();
        if (inRun >= wanted || inRun >= Step::kFrames)
        {
            // The run's whole steps; a run that ends within the vector (a new binade)
            // leaves its last few frames to a step that reaches into the next run.
            if (inRun < wanted)
                wanted = inRun - inRun % Step::kFrames;
            // Positions of a run of equal steps cost no chain: all of them at once,
            // and their frames, which the steps load as they are.
            taken = positions.take(x, wanted);
            for (int j = 0; j < wanted; ++j)
                frames[j] = static_cast<int32_t>(x[j]);
            // The run's positions rise: when its last frame's neighbours lie inside
            // the region, every frame's do.
            if (frames[wanted - 1] <= lastDirect)
            {
                const int whole = wanted - wanted % Step::kFrames;
                // Steps of at most 1 put a step's frames within Step::kFrames of its
                // first (floor(y + n) = floor(y) + n); a step whose first frame lies
                // that far before the last direct one reads inside the region from
                // its first frame on.
                if (positions.step() <= 1.0 &&
                    frames[wanted - 1] <= lastDirect - (Step::kFrames - 1))
                {
                    for (int k = 0; k < whole; k += Step::kFrames)
                    {
                        Step step;
                        loadDirectStep(x + k, frames + k, step);
                        evalCloseStep(Kernel(), r.ch0, step, left + k);
                        if (Stereo)
                            evalCloseStep(Kernel(), r.ch1, step, right + k);
                    }
                }
                else
                {
                    for (int k = 0; k < whole; k += Step::kFrames)
                    {
                        Step step;
                        loadDirectStep(x + k, frames + k, step);
                        evalStep(Kernel(), r.ch0, step, left + k);
                        if (Stereo)
                            evalStep(Kernel(), r.ch1, step, right + k);
                    }
                }
                evalFrames<Kernel, Stereo>(r, x + whole, wanted - whole, left + whole,
                                           Stereo ? right + whole : nullptr);
                done += wanted;
                continue;
            }
        }
        else
        {
            const int first = wanted < Step::kFrames ? wanted : Step::kFrames;
            taken = positions.take(x, first);
            ended = taken < first;
        }
        int k = 0;
        for (; k + Step::kFrames <= taken; k += Step::kFrames)
        {
            // The next step's positions, taken while this step's are evaluated, until
            // a run long enough for the loop above begins.
            if (!ended && taken < wanted && positions.runLeft() < Step::kFrames)
            {
                const int more = wanted - taken < Step::kFrames ? wanted - taken : Step::kFrames;
                const int got = positions.take(x + taken, more);
                ended = got < more;
                taken += got;
            }
            Step step;
            if (!loadStep(x + k, lastDirect, step))
            {
                evalFrames<Kernel, Stereo>(r, x + k, Step::kFrames, left + k,
                                           Stereo ? right + k : nullptr);
                continue;
            }
            evalStep(Kernel(), r.ch0, step, left + k);
            if (Stereo)
                evalStep(Kernel(), r.ch1, step, right + k);
        }
        // A mono render has no right channel to step into (null plus an offset is
        // undefined).
        evalFrames<Kernel, Stereo>(r, x + k, taken - k, left + k, Stereo ? right + k : nullptr);
        done += taken;
        if (ended)
            break;
    }
    positions.finish();
    return done;
}

} // namespace kernels
