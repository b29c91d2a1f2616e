#include "Biquad.h"

#include <cmath>

#include "Sound.h"

namespace sounds
{

namespace
{

struct Angles
{
    double cosw, alpha;
};

Angles angles(double hz, double q)
{
    const double w = 2.0 * kPi * hz / kRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

} // namespace

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::lowPass(double hz, double q)
{
    const Angles a = angles(hz, q);
    return Biquad((1 - a.cosw) / 2, 1 - a.cosw, (1 - a.cosw) / 2, 1 + a.alpha, -2 * a.cosw,
                  1 - a.alpha);
}

Biquad Biquad::highPass(double hz, double q)
{
    const Angles a = angles(hz, q);
    return Biquad((1 + a.cosw) / 2, -(1 + a.cosw), (1 + a.cosw) / 2, 1 + a.alpha, -2 * a.cosw,
                  1 - a.alpha);
}

Biquad Biquad::bandPass(double hz, double q)
{
    const Angles a = angles(hz, q);
    return Biquad(a.alpha, 0.0, -a.alpha, 1 + a.alpha, -2 * a.cosw, 1 - a.alpha);
}

Biquad Biquad::resonance(double hz, double q, double gain)
{
    const Angles a = angles(hz, q);
    return Biquad(gain * a.alpha, 0.0, -gain * a.alpha, 1 + a.alpha, -2 * a.cosw, 1 - a.alpha);
}

} // namespace sounds
