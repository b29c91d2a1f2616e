#include "toolkit/WAVEReader_File.h"

#include <cerrno>
#include <cstring>

#include "host/console.h"

WAVEReader_File::WAVEReader_File() : file(nullptr) {}

WAVEReader_File::~WAVEReader_File() = default;

void WAVEReader_File::resetBuffer()
{
    buffer = readBuffer;
    available = 0;
    offset = 0;
}

void WAVEReader_File::fillBuffer()
{
    available = static_cast<uint32_t>(fread(readBuffer, 1, sizeof readBuffer, file));
    offset = 0;
}

void WAVEReader_File::skip(uint32_t n)
{
    if (available >= n)
    {
        available -= n;
        offset += n;
        return;
    }
    fseek(file, static_cast<long>(n - available), SEEK_CUR);
    available = 0;
}

bool WAVEReader_File::open(const char* path, BufferAudio* b)
{
    std::lock_guard<std::mutex> guard(loadLock);
    fileName = path;
    file = path ? fopen(path, "rb") : nullptr;
    if (!file)
    {
        const int err = path ? errno : ENOENT;
        error("Error while reading %s\nError:%s", path ? path : "", strerror(err));
        return false;
    }
    const bool ok = b && readHeader(b);
    close();
    return ok;
}

bool WAVEReader_File::close()
{
    if (file)
        fclose(file);
    file = nullptr;
    return true;
}

WAVEReader_File& WAVEReader_File::moduleReader()
{
    // Reachable from this static for the life of the module; never destroyed.
    static WAVEReader_File* const reader = new WAVEReader_File();
    return *reader;
}

namespace
{
// Makes the module's reader during static initialisation, before the host calls main.
[[maybe_unused]] WAVEReader_File& moduleWAVEReader = WAVEReader_File::moduleReader();
} // namespace
