/*
 * Appends a stretch of a track to an existing file as integer samples, blocking the caller until
 * the last chunk is out or a write fails. A request is checked first, then the conversion buffer
 * is sized and the file opened, and only then does the loop alternate pauses and chunks. The count
 * of frames written gives both the next read position and the end of the loop. Settings,
 * conversion buffer and path live in one shared writer and carry over between calls, so init comes
 * first and calls must not overlap.
 */
#include "looper/BufferWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "looper/Messages.h"
#include "looper/VindrasolBufferHandler.h"

VindrasolBufferHandler* BufferWriter::_VSolBufferHandler = nullptr;
BufferWriter* BufferWriter::writer = nullptr;
int (*BufferWriter::pause)(useconds_t) = ::usleep;
ssize_t (*BufferWriter::writeBytes)(int, const void*, size_t) = ::write;

namespace
{

constexpr int16_t kLargestChunk = 32767;

int32_t pcmCode(float x, int bytesPerSample)
{
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    switch (bytesPerSample)
    {
    case 2:
        if (x >= 1.0f)
            return 32767;
        if (x <= -1.0f)
            return -32768;
        return static_cast<int32_t>(x * 32768.0f);
    case 3:
        if (x >= 1.0f)
            return 8388607;
        if (x <= -1.0f)
            return -8388608;
        return static_cast<int32_t>(x * 8388608.0f);
    default:
        if (x >= 1.0f)
            return INT32_MAX;
        if (x <= -1.0f)
            return INT32_MIN;
        return static_cast<int32_t>(x * 2147483648.0f);
    }
}

// The whole of count bytes, however many calls that takes; false with errno set when
// the file refuses them. written counts the bytes the file took either way.
bool writeAll(int fd, const uint8_t* bytes, size_t count, size_t& written)
{
    written = 0;
    while (written < count)
    {
        const ssize_t n = BufferWriter::writeBytes(fd, bytes + written, count - written);
        // An interrupted call took nothing, so the same bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A call that takes 0 bytes does not set errno; EIO gives the caller something to
            // report, and giving up avoids an endless loop.
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void convertSamples(const float* samples, int64_t count, int bytesPerSample, uint8_t* out)
{
    for (int64_t i = 0; i < count; ++i)
    {
        // The unsigned copy keeps the two's complement bits of a negative code: -0.5 in two bytes
        // is 0xFFFFC000, stored as C0 then 00.
        const auto code = static_cast<uint32_t>(pcmCode(samples[i], bytesPerSample));
        for (int b = bytesPerSample - 1; b >= 0; --b)
            *out++ = static_cast<uint8_t>(code >> (8 * b));
    }
}

char* decodePath(const char* text)
{
    const size_t pairs = std::strlen(text) / 2;
    char* path = new char[pairs + 1];
    for (size_t i = 0; i < pairs; ++i)
    {
        // Only the low four bits of each character count: "14" gives 1 and 4, joined as 0x41, the
        // letter A.
        const auto low = static_cast<unsigned char>(text[2 * i]) & 0x0Fu;
        const auto high = static_cast<unsigned char>(text[2 * i + 1]) & 0x0Fu;
        path[i] = static_cast<char>(low | (high << 4));
    }
    path[pairs] = '\0';
    return path;
}

int16_t BufferWriter::getChunkFrames()
{
    // 1024 frames x 1.5 give 1536, and 1024 x 40 are held at 32767. The negated test below also
    // turns a NaN factor into 1 frame.
    const float frames = static_cast<float>(chunkFrames) * chunkFactor;
    // Below one frame the write would never end; above the 16 bits it would wrap.
    if (!(frames >= 1.0f))
        return 1;
    if (frames >= static_cast<float>(kLargestChunk))
        return kLargestChunk;
    return static_cast<int16_t>(frames);
}

BufferWriter::~BufferWriter()
{
    // The writer owns only these two arrays; source belongs to the bank, and write closes fd
    // itself.
    delete[] convBuf;
    delete[] path;
}

bool BufferWriter::appendChunk(int frames, int channels)
{
    const int64_t samples = static_cast<int64_t>(frames) * channels;
    const float* from =
        source->buffer->b_samples + (static_cast<int64_t>(startFrame) + framesWritten) * channels;
    // convBuf must already hold frames x channels x bytesPerSample bytes; write sizes it before
    // the loop.
    convertSamples(from, samples, bytesPerSample, convBuf);
    const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bytesPerSample);
    size_t written = 0;
    const bool ok = writeAll(fd, convBuf, static_cast<size_t>(samples) * bytesPerSample, written);
    // With 2 channels of 3 bytes a frame is 6 bytes: if the file took 20, 3 frames count and 2
    // bytes are torn.
    framesWritten += static_cast<int32_t>(written / frameBytes);
    // A file that fills up within a frame loses that frame's first bytes again, so that
    // it holds exactly the frames counted (a file that cannot be shortened keeps them).
    const auto torn = static_cast<off_t>(written % frameBytes);
    if (torn != 0)
    {
        // lseek and ftruncate may overwrite errno, which write prints as the cause of the failure.
        const int refusal = errno;
        const off_t end = ::lseek(fd, 0, SEEK_END);
        const bool cut = end >= torn && ::ftruncate(fd, end - torn) == 0;
        static_cast<void>(cut);
        errno = refusal;
    }
    return ok;
}

void BufferWriter::write(float chunkFactor, int chunkFrames, int pauseMicros, int loop, int track,
                         int startFrame, int bytesPerSample, int nbSamples, const char* encodedPath)
{
    // The settings are stored before any check, so a refused request still changes them for later
    // calls.
    this->chunkFactor = chunkFactor;
    this->chunkFrames = std::max<int16_t>(static_cast<int16_t>(chunkFrames), 4);
    // A pause below 100 keeps the previous setting, 1000 at first.
    if (pauseMicros > 99)
        this->pauseMicros = pauseMicros;
    if (!VindrasolBufferHandler::isLoop(loop))
    {
        printMessage("ERROR : %s: incorrect parameter loop=%d\n", "copy:loopSource", loop);
        return;
    }
    if (!VindrasolBufferHandler::isTrack(track))
    {
        printMessage("ERROR : %s: incorrect parameter track=%d\n", "copy:firstTrack", track);
        return;
    }
    if (nbSamples <= 0)
    {
        printMessage("ERROR : copy:nothing to copy, nbSamples<=0");
        return;
    }
    if (bytesPerSample < 2 || bytesPerSample > 4)
    {
        printMessage("ERROR : BufferWriter to disk: incorrect bytesPerSample=%d\n", bytesPerSample);
        return;
    }
    this->bytesPerSample = static_cast<int16_t>(bytesPerSample);
    BufferHandler* slot = VindrasolBufferHandler::boundSlot(_VSolBufferHandler, loop, track);
    // A track without channels has no frames to locate.
    if (slot == nullptr || slot->buffer->b_nchans < 1)
    {
        printMessage("ERROR : Buffers not initialized! Operation cancelled");
        return;
    }
    source = slot;
    bufferFrames = slot->buffer->b_frames;
    // The length is cut to the track, but the start is not allowed for: in a track of 1000 frames,
    // asking for 2000 from 0 writes 1000, while from 1 the same request is refused below.
    totalFrames = std::min(nbSamples, bufferFrames);
    this->startFrame = startFrame;
    framesWritten = 0;
    // A done left at 1 by the previous run would close the file before its first chunk.
    done = 0;
    // Reading starts inside the track and ends within it.
    if (startFrame < 0 || static_cast<int64_t>(startFrame) + totalFrames > bufferFrames)
    {
        printMessage("ERROR : copy:Can't read %d samples from read start position %d because "
                     "buffer length %d is too short! Operation cancelled\n",
                     totalFrames, startFrame, bufferFrames);
        return;
    }
    const int channels = slot->buffer->b_nchans;
    const int64_t needed = static_cast<int64_t>(getChunkFrames()) * channels * bytesPerSample;
    if (needed > convBufBytes)
    {
        // The new array is made before the old one goes, so a failure leaves convBuf and
        // convBufBytes in agreement. The limit is there because the size is kept in 32 bits.
        auto* grown = needed <= INT32_MAX ? new (std::nothrow) uint8_t[needed] : nullptr;
        if (grown == nullptr)
        {
            printMessage("ERROR : BufferWriter:No memory for a chunk of %lld bytes\n",
                         static_cast<long long>(needed));
            return;
        }
        delete[] convBuf;
        convBuf = grown;
        convBufBytes = static_cast<int32_t>(needed);
    }
    delete[] path;
    path = decodePath(encodedPath);
    // Without O_CREAT a missing file is an error, and O_APPEND puts the samples after what the
    // file already holds.
    fd = ::open(path, O_WRONLY | O_APPEND);
    if (fd < 0)
    {
        printMessage("ERROR : BufferWriter:Error while opening output file %s to save buffer. "
                     "errno=%d\n",
                     path, errno);
        return;
    }
    running = 1;
    // The end takes two more passes, one to set done and one to close: 2500 frames in chunks of
    // 1024 go out as 1024, 1024 and 452, with five pauses in all.
    while (running != 0)
    {
        pause(static_cast<useconds_t>(this->pauseMicros));
        if (done != 0)
        {
            ::close(fd);
            running = 0;
        }
        else if (framesWritten >= totalFrames)
        {
            done = 1;
        }
        else
        {
            // The chunk size is read anew each time, so the settings must not grow during the
            // loop: convBuf was sized from them beforehand.
            const int frames = std::min<int>(getChunkFrames(), totalFrames - framesWritten);
            if (!appendChunk(frames, channels))
            {
                printMessage("ERROR : BufferWriter:Error while writing output file %s. errno=%d\n",
                             path, errno);
                ::close(fd);
                // After a failure done stays 0 and framesWritten tells how far the run got.
                running = 0;
                return;
            }
        }
    }
}

void init()
{
    if (BufferWriter::writer == nullptr)
        BufferWriter::writer = new BufferWriter();
}

void writeOneTrackToDisk(float chunkFactor, int chunkFrames, int pauseMicros, int loop, int track,
                         int startFrame, int bytesPerSample, int nbSamples, const char* encodedPath)
{
    if (BufferWriter::writer == nullptr)
    {
        printMessage("ERROR : init must be called in java class BufferDiskWriterWorkerStub");
        return;
    }
    BufferWriter::writer->write(chunkFactor, chunkFrames, pauseMicros, loop, track, startFrame,
                                bytesPerSample, nbSamples, encodedPath);
}
