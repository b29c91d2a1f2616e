#include "toolkit/KernelPath.h"

#include <atomic>
#include <initializer_list>

#include "KernelBatches.h"

namespace
{

const kernels::Batches* batchesOf(KernelPath path)
{
    switch (path)
    {
    case KernelPath::AVX2:
        return kernels::avx2Batches();
    case KernelPath::SSE2:
        return kernels::sse2Batches();
    case KernelPath::Reference:
        break;
    }
    return nullptr;
}

bool processorRuns(KernelPath path)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (path)
    {
    case KernelPath::AVX2:
        return __builtin_cpu_supports("avx2");
    case KernelPath::SSE2:
        return __builtin_cpu_supports("sse2");
    case KernelPath::Reference:
        break;
    }
#endif
    return path == KernelPath::Reference;
}

KernelPath fastestAvailable()
{
    for (KernelPath path : {KernelPath::AVX2, KernelPath::SSE2})
    {
        if (kernelPathAvailable(path))
            return path;
    }
    return KernelPath::Reference;
}

// Read once per render: a set path is taken up at the next one.
std::atomic<KernelPath>& current()
{
    static std::atomic<KernelPath> path{fastestAvailable()};
    return path;
}

} // namespace

bool kernelPathAvailable(KernelPath path)
{
    return path == KernelPath::Reference || (batchesOf(path) != nullptr && processorRuns(path));
}

KernelPath kernelPath()
{
    return current().load(std::memory_order_relaxed);
}

bool setKernelPath(KernelPath path)
{
    if (!kernelPathAvailable(path))
        return false;
    current().store(path, std::memory_order_relaxed);
    return true;
}

const char* kernelPathName(KernelPath path)
{
    switch (path)
    {
    case KernelPath::AVX2:
        return "avx2";
    case KernelPath::SSE2:
        return "sse2";
    case KernelPath::Reference:
        break;
    }
    return "reference";
}

const kernels::Batches* kernels::activeBatches()
{
    return batchesOf(kernelPath());
}
