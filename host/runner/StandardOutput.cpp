#include "StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

std::atomic<int> first_error{0};

ssize_t write_out(void*, const char* bytes, size_t n)
{
    size_t done = 0;
    while (done < n)
    {
        const ssize_t wrote = ::write(1, bytes + done, n - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            int none = 0;
            first_error.compare_exchange_strong(none, wrote < 0 ? errno : EIO);
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    // Less than n marks the stream as failed.
    return static_cast<ssize_t>(done);
}

} // namespace

void watch_standard_output()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
        {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd)
            {
                ::dup2(held, fd);
                ::close(held);
            }
        }
    std::fflush(stdout);
    cookie_io_functions_t io = {};
    io.write = write_out;
    if (std::FILE* watched = ::fopencookie(nullptr, "w", io))
    {
        // Buffered as the C library buffers standard output.
        std::setvbuf(watched, nullptr, ::isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
        stdout = watched;
    }
}

bool standard_output_written(std::string& problem)
{
    std::fflush(stdout);
    const int error = first_error.load();
    if (error == 0 && !std::ferror(stdout))
        return true;
    problem = std::string("cannot write standard output: ") +
              (error != 0 ? std::strerror(error) : "a write failed");
    return false;
}
