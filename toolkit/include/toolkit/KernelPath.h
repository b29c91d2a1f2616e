// How the string players of this module evaluate their interpolation kernels:
// frame by frame (the reference) or several frames at once in vector registers.
// Every path writes the same bits; the fastest the processor has is chosen once,
// at the first render. Tests and benchmarks set a path to compare them.
#pragma once

enum class KernelPath
{
    Reference,
    SSE2,
    AVX2,
};

// Whether this build and this processor can run the path; Reference always.
bool kernelPathAvailable(KernelPath path);
// The path renders use now.
KernelPath kernelPath();
// Sets the path for every later render; false, with nothing changed, for a path
// that is not available.
bool setKernelPath(KernelPath path);
// "reference", "sse2" or "avx2".
const char* kernelPathName(KernelPath path);
