#include "FullScale.h"

#include <cmath>
#include <cstdio>

void FullScale::add(const float* samples, long n)
{
    for (long i = 0; i < n; ++i)
    {
        const float a = std::fabs(samples[i]);
        // A sample that is not a number is beyond any scale.
        if (a > 1.0f || std::isnan(a))
        {
            ++beyond_;
            if (a > peak_)
                peak_ = a;
        }
    }
}

bool FullScale::report() const
{
    if (beyond_ == 0)
        return false;
    const char* samples = beyond_ == 1 ? "sample" : "samples";
    if (peak_ > 1.0f)
        std::fprintf(stderr, "hostrun: %lld %s beyond full scale, peak %+.1f dBFS\n", beyond_,
                     samples, 20.0 * std::log10(static_cast<double>(peak_)));
    else
        std::fprintf(stderr, "hostrun: %lld %s beyond full scale, not numbers\n", beyond_, samples);
    return true;
}
