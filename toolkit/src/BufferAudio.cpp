#include "toolkit/BufferAudio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/console.h"

namespace
{

char* copyText(const char* text)
{
    return text ? strdup(text) : nullptr;
}

} // namespace

BufferAudio::BufferAudio(const char* name_, const char* path_)
    : name(copyText(name_)), path(copyText(path_)), sampleRate(0.0f), channels(0), frames(0),
      capacity(0), sampleCount(0), data(nullptr), mono(nullptr), left(nullptr), right(nullptr),
      loaded(false), sizeRefused_(false)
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
    delete[] data;
    data = mono = left = right = nullptr;
    loaded = false;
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
    float* array = new (std::nothrow) float[static_cast<size_t>(sampleCount)];
    if (!array)
        return false;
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
