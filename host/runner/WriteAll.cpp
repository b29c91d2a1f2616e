#include "WriteAll.h"

#include <unistd.h>

#include <cerrno>

bool write_all(int fd, const void* data, std::size_t n)
{
    const char* bytes = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}
