#include "toolkit/AUDIOReader.h"

#include <cerrno>
#include <cstring>

#include "host/console.h"

AUDIOReader::AUDIOReader()
    : buffer(nullptr), available(0), offset(0), fileName(nullptr), bitsPerSample(0), channels(0),
      dataBytes(0)
{
}

AUDIOReader::~AUDIOReader() = default;

bool AUDIOReader::readBytes(void* destination, uint32_t n)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    uint32_t take = n < available ? n : available;
    if (take > 0)
        memcpy(out, buffer + offset, take);
    available -= take;
    offset += take;
    uint32_t remaining = n - take;
    if (remaining == 0)
        return true;

    fillBuffer();
    take = remaining < available ? remaining : available;
    if (take > 0)
        memcpy(out + (n - remaining), buffer + offset, take);
    available -= take;
    offset += take;
    if (take == remaining)
        return true;

    const int err = errno;
    error("Can't read content of the buffer errno=%d : %s\n", err, strerror(err));
    return false;
}
