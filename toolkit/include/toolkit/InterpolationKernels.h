// The player's three interpolation kernels, evaluated at a position x of frame i
// (i = x truncated). Their arithmetic is fixed: precision, constants and the order
// of every operation (the build never contracts a*b+c).
//
// Each kernel's arithmetic is written once, over a type of lanes: a double (or a
// float) for one frame, or a vector of them for several frames at once, one lane
// per frame, where every operation is the same operation in each lane. The forms
// over lanes are always inlined, so that they compile for the vector unit of the
// function that uses them.
#pragma once

#include <cstdint>

namespace kernels
{

// Two-point linear in single precision, from a at frame i and b at frame i + 1,
// with xf = x and fi = i each rounded to float.
template <class Floats>
__attribute__((always_inline)) inline Floats linearFrom(const Floats& a, const Floats& b,
                                                        const Floats& xf, const Floats& fi)
{
    const Floats g = (xf - fi) - 1.0f;
    return b + g * (b - a);
}

// Four-point, third-order Lagrange through p0 .. p3 at t in [1, 2), in double.
template <class Doubles>
__attribute__((always_inline)) inline Doubles
fourPointLagrangeAt(const Doubles& p0, const Doubles& p1, const Doubles& p2, const Doubles& p3,
                    const Doubles& t)
{
    const Doubles c3 = 0.5 * (p1 - p2) + (p3 - p0) * 0.16666666666666666;
    const Doubles c2 = (p2 + p2) + (-2.5 * p1 + p0) + (-0.5 * p3);
    const Doubles c1 = ((p1 - p0) - c3) - c2;
    return p0 + t * (c1 + t * (c2 + t * c3));
}

// Six-point, fifth-order Lagrange through y0 .. y5 at t in [2, 3), in double. A is
// the slope at 0 and E the fifth-order coefficient; 3.333333333333333 and
// -0.41666666666666663 are one unit in the last place from 10/3 and -5/12.
template <class Doubles>
__attribute__((always_inline)) inline Doubles
sixPointLagrangeAt(const Doubles& y0, const Doubles& y1, const Doubles& y2, const Doubles& y3,
                   const Doubles& y4, const Doubles& y5, const Doubles& t)
{
    const Doubles A =
        3.333333333333333 * y3 + 0.2 * y5 - 1.25 * y4 - 2.283333333333333 * y0 + 5.0 * (y1 - y2);
    const Doubles E = 0.0033333333333333335 * y5 - 0.010416666666666666 * y4 +
                      0.041666666666666664 * y2 - 0.08333333333333333 * y1 + 0.04875 * y0 +
                      0.025 * A;
    const Doubles D = 0.08333333333333333 * y4 - 0.41666666666666663 * y2 +
                      0.9166666666666666 * y1 - 0.56 * y0 - 0.3 * A - 0.023333333333333334 * y5;
    const Doubles C = 0.25 * (y2 - y0) + 0.5 * A - y1 + y0 - 3.0 * D - 7.0 * E;
    const Doubles B = y1 - y0 - E - D - C - A;
    return y0 + t * (A + t * (B + t * (C + t * (D + t * E))));
}

// One frame of each kernel.

inline float linear(float a, float b, double x, int32_t i)
{
    return linearFrom(a, b, static_cast<float>(x), static_cast<float>(i));
}

// The value for x is the sound at x + 1.
inline float fourPointLagrange(double p0, double p1, double p2, double p3, double x, int32_t i)
{
    return static_cast<float>(fourPointLagrangeAt(p0, p1, p2, p3, (x + 1.0) - i));
}

// The value for x is the sound at x + 2.
inline float sixPointLagrange(const double y[6], double x, int32_t i)
{
    return static_cast<float>(
        sixPointLagrangeAt(y[0], y[1], y[2], y[3], y[4], y[5], (x + 2.0) - i));
}

} // namespace kernels
