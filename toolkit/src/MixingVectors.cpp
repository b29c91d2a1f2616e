#include "toolkit/MixingVectors.h"

#include <cstdint>
#include <new>

#include "host/console.h"

void releaseMixingVectors(float* vectors[2])
{
    delete[] vectors[0];
    delete[] vectors[1];
    vectors[0] = vectors[1] = nullptr;
}

bool replaceMixingVectors(float* vectors[2], long n)
{
    releaseMixingVectors(vectors);
    if (n <= 0 || n > INT32_MAX)
        return false;
    float* first = new (std::nothrow) float[n]();
    float* second = new (std::nothrow) float[n]();
    if (first == nullptr || second == nullptr)
    {
        delete[] first;
        delete[] second;
        error("Cannot allocate two vectors of %ld samples", n);
        return false;
    }
    vectors[0] = first;
    vectors[1] = second;
    return true;
}
