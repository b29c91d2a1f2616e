// The player's three interpolation kernels, evaluated at a position x of frame i
// (i = x truncated). Their arithmetic is fixed: precision, constants and the order
// of every operation (the build never contracts a*b+c).
#pragma once

#include <cstdint>

namespace kernels
{

// Two-point linear, single precision: a at frame i, b at frame i + 1.
inline float linear(float a, float b, double x, int32_t i)
{
    const float g = (static_cast<float>(x) - static_cast<float>(i)) - 1.0f;
    return b + g * (b - a);
}

// Four-point, third-order Lagrange through frames i .. i + 3, in double. It is
// evaluated at t in [1, 2): the value for x is the sound at x + 1.
inline float cubic(double p0, double p1, double p2, double p3, double x, int32_t i)
{
    const double t = (x + 1.0) - i;
    const double c3 = 0.5 * (p1 - p2) + (p3 - p0) * 0.16666666666666666;
    const double c2 = (p2 + p2) + (-2.5 * p1 + p0) + (-0.5 * p3);
    const double c1 = ((p1 - p0) - c3) - c2;
    return static_cast<float>(p0 + t * (c1 + t * (c2 + t * c3)));
}

// Six-point, fifth-order Lagrange through frames i .. i + 5, in double. It is
// evaluated at t in [2, 3): the value for x is the sound at x + 2. A is the slope
// at 0 and E the fifth-order coefficient; 3.333333333333333 and
// -0.41666666666666663 are one unit in the last place from 10/3 and -5/12.
inline float sixPoint(const double y[6], double x, int32_t i)
{
    const double y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3], y4 = y[4], y5 = y[5];
    const double t = (x + 2.0) - i;
    const double A =
        3.333333333333333 * y3 + 0.2 * y5 - 1.25 * y4 - 2.283333333333333 * y0 + 5.0 * (y1 - y2);
    const double E = 0.0033333333333333335 * y5 - 0.010416666666666666 * y4 +
                     0.041666666666666664 * y2 - 0.08333333333333333 * y1 + 0.04875 * y0 +
                     0.025 * A;
    const double D = 0.08333333333333333 * y4 - 0.41666666666666663 * y2 + 0.9166666666666666 * y1 -
                     0.56 * y0 - 0.3 * A - 0.023333333333333334 * y5;
    const double C = 0.25 * (y2 - y0) + 0.5 * A - y1 + y0 - 3.0 * D - 7.0 * E;
    const double B = y1 - y0 - E - D - C - A;
    return static_cast<float>(y0 + t * (A + t * (B + t * (C + t * (D + t * E)))));
}

} // namespace kernels
