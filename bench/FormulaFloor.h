// The floor of the string player's kernels: each kernel's formula alone at the
// positions the player takes within a run of equal steps, x0 + k x increment, with
// no region, loop or state; nothing but the frames each formula reads, read as the
// player's path reads them, and its arithmetic, in the vector unit of that path.
#pragma once

namespace bench
{

// Evaluates quality's formula at x0 + k x increment, k = 0 .. n - 1 (n a multiple of
// 8), from channel s0 into l and, when s1 is not null, from s1 into r. Every frame
// read lies within 13 frames of a position.
using FormulaRun = void (*)(const float* s0, const float* s1, double x0, double increment, float* l,
                            float* r, int n);

// The run of quality 0, 1 or 2, built for AVX2 or for the processor the build aims at.
FormulaRun formulaRun(int quality, bool avx2);

} // namespace bench
