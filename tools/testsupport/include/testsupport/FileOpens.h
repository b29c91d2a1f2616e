// Counts the files a thread opens while its flag is up, by standing in for the C
// library's opens. Include it in one source of a program only; a plug-in loaded at run
// time reaches these through the program's own symbols, so such a program exports them
// (ENABLE_EXPORTS).
#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace testsupport
{

struct FileOpens
{
    static inline thread_local bool counting = false;
    static inline std::atomic<long> count{0};
};

namespace detail
{

template <class F> F nextOpen(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

inline void seeOpen()
{
    if (FileOpens::counting)
        ++FileOpens::count;
}

// open's third argument is there only when the flags may create a file.
inline int modeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;
}

} // namespace detail
} // namespace testsupport

extern "C"
{

    __attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode)
    {
        testsupport::detail::seeOpen();
        static const auto real =
            testsupport::detail::nextOpen<FILE* (*)(const char*, const char*)>("fopen");
        return real(path, mode);
    }

    __attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode)
    {
        testsupport::detail::seeOpen();
        static const auto real =
            testsupport::detail::nextOpen<FILE* (*)(const char*, const char*)>("fopen64");
        return real(path, mode);
    }

    __attribute__((visibility("default"))) int open(const char* path, int flags, ...)
    {
        testsupport::detail::seeOpen();
        va_list args;
        va_start(args, flags);
        const int mode = testsupport::detail::modeOf(flags, args);
        va_end(args);
        static const auto real =
            testsupport::detail::nextOpen<int (*)(const char*, int, ...)>("open");
        return real(path, flags, mode);
    }

    __attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
    {
        testsupport::detail::seeOpen();
        va_list args;
        va_start(args, flags);
        const int mode = testsupport::detail::modeOf(flags, args);
        va_end(args);
        static const auto real =
            testsupport::detail::nextOpen<int (*)(const char*, int, ...)>("open64");
        return real(path, flags, mode);
    }

} // extern "C"
