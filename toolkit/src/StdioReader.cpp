#include "toolkit/StdioReader.h"

#include <cerrno>
#include <cstring>

#include "host/console.h"
#include "host/files.h"
#include "toolkit/AIFFReader.h"
#include "toolkit/WAVEReader.h"

template <class Format> void StdioReader<Format>::resetBuffer()
{
    this->buffer = readBuffer;
    this->available = 0;
    this->offset = 0;
    this->readErrno = 0;
}

template <class Format> void StdioReader<Format>::fillBuffer()
{
    errno = 0;
    this->available = static_cast<uint32_t>(fread(readBuffer, 1, sizeof readBuffer, file));
    this->offset = 0;
    this->readErrno = ferror(file) ? (errno != 0 ? errno : EIO) : 0;
}

template <class Format> void StdioReader<Format>::skip(uint32_t n)
{
    if (this->available >= n)
    {
        this->available -= n;
        this->offset += n;
        return;
    }
    fseek(file, static_cast<long>(n - this->available), SEEK_CUR);
    this->available = 0;
}

template <class Format> bool StdioReader<Format>::open(const char* path, BufferAudio* b)
{
    std::lock_guard<std::mutex> guard(loadLock);
    this->fileName = path;
    file = path ? open_patch_file(path, "rb") : nullptr;
    if (!file)
    {
        const int err = path ? errno : ENOENT;
        error("Error while reading %s\nError:%s", path ? path : "", patch_file_error(err));
        return false;
    }
    const bool ok = b && this->readHeader(b);
    close();
    return ok;
}

template <class Format> bool StdioReader<Format>::close()
{
    if (file)
        fclose(file);
    file = nullptr;
    return true;
}

template class StdioReader<AIFFReader>;
template class StdioReader<WAVEReader>;
