#include "StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "WriteAll.h"

namespace
{

std::atomic<int> first_error{0};

// All of it, or nothing: stdio takes a short count as a failed stream.
ssize_t write_out(void*, const char* bytes, size_t n)
{
    if (write_all(1, bytes, n))
        return static_cast<ssize_t>(n);
    int none = 0;
    first_error.compare_exchange_strong(none, errno);
    return 0;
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
