#include "toolkit/BufferAudio.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "host/console.h"

namespace
{

char* copyText(const char* text)
{
    return text ? strdup(text) : nullptr;
}

const size_t kHugePage = size_t(2) << 20;

// Room for count samples, never null for 0 unless memory ran out. A long sound's
// array starts on a huge-page boundary and asks for huge pages: its first touch
// then faults once per 2 MB rather than once per 4 KB.
float* allocateSamples(size_t count)
{
    const size_t bytes = count * sizeof(float);
    if (bytes < kHugePage)
        return static_cast<float*>(malloc(bytes > 0 ? bytes : 1));
    void* array = nullptr;
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (posix_memalign(&array, kHugePage, whole) != 0)
        return nullptr;
    madvise(array, whole, MADV_HUGEPAGE);
    return static_cast<float*>(array);
}

} // namespace

BufferAudio::BufferAudio(const char* name_, const char* path_)
    : name(copyText(name_)), path(copyText(path_)), sampleRate(0.0f), channels(0), frames(0),
      capacity(0), sampleCount(0), data(nullptr), mono(nullptr), left(nullptr), right(nullptr),
      loaded(false), peak(HUGE_VALF), sizeRefused_(false)
{
}

BufferAudio::~BufferAudio()
{
    releaseSamples();
    free(name);
    free(path);
}

void BufferAudio::releaseSamples()
{
    free(data);
    data = mono = left = right = nullptr;
    loaded = false;
    peak = HUGE_VALF;
}

void BufferAudio::measurePeak()
{
    if (data == nullptr)
    {
        peak = HUGE_VALF;
        return;
    }
    int32_t most = 0;
    // The readers fill channels 0 and 1 only, and the players read no others.
    const int32_t filled = channels < 2 ? channels : 2;
    for (int32_t c = 0; c < filled; ++c)
        most = largestMagnitude(data + static_cast<size_t>(c) * capacity,
                                static_cast<size_t>(frames), most);
    peak = peakOf(most);
}

int32_t BufferAudio::largestMagnitude(const float* samples, size_t n, int32_t most)
{
    // A plain integer maximum, which the compiler vectorises.
    for (size_t i = 0; i < n; ++i)
    {
        int32_t bits;
        memcpy(&bits, samples + i, sizeof bits);
        bits &= 0x7fffffff;
        most = bits > most ? bits : most;
    }
    return most;
}

float BufferAudio::peakOf(int32_t most)
{
    float largest;
    memcpy(&largest, &most, sizeof largest);
    return largest <= FLT_MAX ? largest : HUGE_VALF;
}

void BufferAudio::setSize(int64_t channels_, int64_t frames_)
{
    if (data)
    {
        error("Calling BufferAudio::setSize(...) but buffer already allocated");
        releaseSamples();
    }
    const bool refused = channels_ < 0 || frames_ < 0 || (channels_ < 1 && frames_ > 0) ||
                         frames_ > INT32_MAX || channels_ > INT32_MAX ||
                         (frames_ > 0 && channels_ > INT32_MAX / frames_);
    sizeRefused_ = refused;
    if (refused)
    {
        channels = frames = capacity = sampleCount = 0;
        return;
    }
    channels = static_cast<int32_t>(channels_);
    frames = static_cast<int32_t>(frames_);
    capacity = frames;
    sampleCount = static_cast<int32_t>(frames_ * channels_);
}

bool BufferAudio::allocate()
{
    if (data)
    {
        error("Calling BufferAudio::allocate(...) but buffer already allocated");
        releaseSamples();
    }
    if (sizeRefused_)
        return false;
    if (sampleCount == 0)
        error("Calling BufferAudio::setSize(...) but buffer size not defined");
    float* array = allocateSamples(static_cast<size_t>(sampleCount));
    if (!array)
    {
        error("not enough memory for %d samples of %s", static_cast<int>(sampleCount),
              path   ? path
              : name ? name
                     : "a sound");
        return false;
    }
    data = mono = left = array;
    right = channels > 1 ? array + capacity : array;
    loaded = false;
    return true;
}

void BufferAudio::clear()
{
    releaseSamples();
    sampleRate = 0.0f;
    channels = frames = capacity = sampleCount = 0;
    sizeRefused_ = false;
}
