#include "toolkit/SPCMIReader.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/console.h"
#include "host/files.h"
#include "toolkit/AUDIOReader.h"
#include "toolkit/BufferAudio.h"

#include "SPCMISamples.h"

namespace
{

const int32_t kChunkFrames = 16384;

} // namespace

SPCMIReader::SPCMIReader(const char* path_)
    : file(nullptr), path(path_ ? strdup(path_) : nullptr), name(new char[31]()), ver(0), ch(0),
      bps(0), sr(0.0f), frames(0), dataStart(0), filePosFrame(0), chunkBuffer(nullptr),
      chunkStart(0), chunkFrames(kChunkFrames), framesInChunk(0), hasChunk(false), silenced(0),
      peakBits(0)
{
}

SPCMIReader::~SPCMIReader()
{
    if (file)
        fclose(file);
    free(path);
    delete[] name;
    delete[] chunkBuffer;
}

bool SPCMIReader::readHeaderLine()
{
    // Read wide, so that a number beyond 32 bits is refused rather than wrapped.
    long v, c, s, f, d;
    const int fields =
        fscanf(file, "ver=%ld,ch=%ld,bps=%ld,sr=%g,frames=%ld,dataStart=%ld,name=%30s\n", &v, &c,
               &s, &sr, &f, &d, name);
    if (fields != 7 || (c != 1 && c != 2) || s < 2 || s > 4 || f < 0 || f > INT32_MAX ||
        f * c > INT32_MAX || d < 0 || d > INT32_MAX || v < INT32_MIN || v > INT32_MAX)
        return false;
    ver = static_cast<int32_t>(v);
    ch = static_cast<int32_t>(c);
    bps = static_cast<int32_t>(s);
    frames = static_cast<int32_t>(f);
    dataStart = static_cast<int32_t>(d);
    return true;
}

bool SPCMIReader::read(BufferAudio* b)
{
    if (!b || !path || file)
        return false;
    file = open_patch_file(path, "rb");
    if (!file)
    {
        const int err = errno;
        if (patch_file_irregular(err))
        {
            error("While reading %s\nError:%s", path, patch_file_error(err));
            return false;
        }
        error("While reading %s", path);
        stderr_printf("Details: %s\n", strerror(err));
        return false;
    }
    if (!readHeaderLine())
    {
        error("Bad SPCMI header in %s", path);
        return false;
    }
    if (!usableSampleRate(sr, path))
        return false;
    if (fseek(file, dataStart, SEEK_SET) != 0)
    {
        error("Seek LEFT error in %s: %s", path, strerror(errno));
        return false;
    }

    chunkFrames = kChunkFrames;
    peakBits = 0;
    filePosFrame = 0;
    chunkStart = 0;
    framesInChunk = 0;
    hasChunk = false;
    delete[] chunkBuffer;
    chunkBuffer = new (std::nothrow) unsigned char[size_t(bps) * size_t(chunkFrames) * size_t(ch)];
    if (!chunkBuffer)
    {
        error("not enough memory for %d samples of %s", static_cast<int>(chunkFrames * ch), path);
        return false;
    }
    if (!holdChunk(0, frames < chunkFrames ? frames : chunkFrames))
        return false;

    b->sampleRate = sr;
    b->setSize(ch, frames);
    if (!b->allocate())
        return false;

    for (int32_t start = 0; start < frames; start += chunkFrames)
    {
        const int32_t n = frames - start < chunkFrames ? frames - start : chunkFrames;
        const bool ok = ch == 1 ? readMonoChunk(start, n, b->mono + start)
                                : readStereoChunk(start, n, b->left + start, b->right + start);
        if (!ok)
            return false;
    }

    fclose(file);
    file = nullptr;
    if (silenced > 0)
        error("%lld samples of %s are not finite numbers: they play as silence",
              static_cast<long long>(silenced), path);
    b->peak = BufferAudio::peakOf(peakBits);
    b->loaded = true;
    return true;
}

bool SPCMIReader::holdChunk(int32_t start, int32_t n)
{
    if (hasChunk && chunkStart <= start && start + n <= chunkStart + framesInChunk)
        return true;
    if (start != filePosFrame)
    {
        const long distance = long(ch) * (long(start) - long(filePosFrame)) * long(bps);
        // Reading on from the wrong place would load other frames as these.
        if (fseek(file, distance, SEEK_CUR) != 0)
        {
            error("Seek error in %s: %s", path, strerror(errno));
            return false;
        }
    }
    filePosFrame = start;
    const int32_t m = frames - start < chunkFrames ? frames - start : chunkFrames;
    const size_t got = m > 0 ? fread(chunkBuffer, size_t(bps) * size_t(ch), size_t(m), file) : 0;
    if (got < size_t(m))
    {
        error("Impossible to read sound from %d, size=%d in %s", start, m, path);
        return false;
    }
    chunkStart = start;
    framesInChunk = m;
    hasChunk = m > 0;
    filePosFrame = start + m;
    return true;
}

bool SPCMIReader::readMonoChunk(int32_t start, int32_t n, float* destination)
{
    if (!file || !chunkBuffer || ch != 1 || start < 0 || n < 0 || n > chunkFrames ||
        int64_t(start) + n > frames)
        return false;
    if (!holdChunk(start, n))
        return false;
    silenced += spcmi::convertMono(chunkBuffer + size_t(start - chunkStart) * size_t(bps), bps, n,
                                   destination, peakBits);
    return true;
}

bool SPCMIReader::readStereoChunk(int32_t start, int32_t n, float* first, float* second)
{
    if (!file || !chunkBuffer || ch != 2 || start < 0 || n < 0 || n > chunkFrames ||
        int64_t(start) + n > frames)
        return false;
    if (!holdChunk(start, n))
        return false;
    silenced += spcmi::convertStereo(chunkBuffer + size_t(start - chunkStart) * 2 * size_t(bps),
                                     bps, n, first, second, peakBits);
    return true;
}
