#include "Console.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <unistd.h>

#include "host/runtime.h"

namespace fuzzsupport
{

namespace
{

class Discard : public std::streambuf
{
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

// A stream that takes everything and makes no system call, where /dev/null would make
// one for every line that is flushed.
std::FILE* discarding()
{
    static std::FILE* const stream =
        fopencookie(nullptr, "w",
                    cookie_io_functions_t{nullptr,
                                          [](void*, const char*, std::size_t size)
                                          { return static_cast<ssize_t>(size); },
                                          nullptr, nullptr});
    return stream;
}

// Standard error as the process began, before quietStandardError.
std::FILE* const originalStandardError = stderr;

} // namespace

void quietConsole()
{
    host::set_console_echo({});
}

void clearConsole()
{
    host::console_clear();
}

// The C library lets its standard streams be assigned; libFuzzer and the sanitizers
// keep writing to the descriptor, and a broken promise to the stream as it began.
void quietStandardError()
{
    static Discard discard;
    std::cerr.rdbuf(&discard);
    if (std::FILE* quiet = discarding())
        stderr = quiet;
}

void quietStandardOutput()
{
    std::fflush(stdout);
    if (std::FILE* quiet = discarding())
        stdout = quiet;
    // What writes to the descriptor itself.
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0)
        return;
    dup2(null, STDOUT_FILENO);
    close(null);
}

std::FILE* findings()
{
    return originalStandardError;
}

} // namespace fuzzsupport
