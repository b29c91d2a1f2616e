#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/vector_ops.h"

using namespace platform;

TEST(VectorOps, ComputeInPlace)
{
    std::vector<float> a{1, -2, 3, -4};
    const std::vector<float> b{2, 2, 2, 2};
    vsmul(a.data(), 2.0f, a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{2, -4, 6, -8}));
    vmul(a.data(), b.data(), a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{4, -8, 12, -16}));
    vsma(b.data(), 0.5f, a.data(), a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{5, -7, 13, -15}));
    vadd(a.data(), b.data(), a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{7, -5, 15, -13}));
    EXPECT_EQ(maxmgv(a.data(), 4), 15.0f);
    vclear(a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>(4, 0.0f)));
}

TEST(VectorOps, DivisionIsTrueDivision)
{
    // 1/3 as a reciprocal product differs from the quotient in the last bit for some values.
    std::vector<float> a{10.0f, 7.0f, 1e-3f};
    std::vector<float> out(3);
    vsdiv(a.data(), 3.0f, out.data(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], a[i] / 3.0f);
}

TEST(VectorOps, BoundingKeepsEveryFiniteBitAndHoldsTheRest)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float in, out;
    } cases[] = {{0.0f, 0.0f},   {-0.0f, -0.0f},       {1e-45f, 1e-45f},   {-1e-45f, -1e-45f},
                 {0.5f, 0.5f},   {-3.0e38f, -3.0e38f}, {FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX},
                 {inf, FLT_MAX}, {-inf, -FLT_MAX},     {nan, 0.0f},        {-nan, 0.0f}};
    // Enough of them for the vectorised loop and its remainder.
    std::vector<float> v;
    for (int r = 0; r < 5; ++r)
        for (const Case& c : cases)
            v.push_back(c.in);
    vbound(v.data(), static_cast<long>(v.size()));
    for (size_t k = 0; k < v.size(); ++k)
    {
        const float want = cases[k % (sizeof cases / sizeof cases[0])].out;
        EXPECT_EQ(std::memcmp(&v[k], &want, sizeof want), 0) << "element " << k << ": " << v[k];
    }
}

TEST(VectorOps, MaximumMagnitudeOfEmptyVectorIsZero)
{
    EXPECT_EQ(maxmgv(nullptr, 0), 0.0f);
}
