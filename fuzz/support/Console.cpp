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

} // namespace

void quietConsole()
{
    host::set_console_echo({});
}

void clearConsole()
{
    host::console_clear();
}

void quietStandardError()
{
    static Discard discard;
    std::cerr.rdbuf(&discard);
}

void quietStandardOutput()
{
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0)
        return;
    std::fflush(stdout);
    dup2(null, STDOUT_FILENO);
    close(null);
}

} // namespace fuzzsupport
