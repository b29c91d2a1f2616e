/*
 * Prints through vprintf, judging the line end by the format's last character and not by the
 * printed text.
 */
#include "looper/Messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void printMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    const size_t length = std::strlen(format);
    if (length == 0 || format[length - 1] != '\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
}
