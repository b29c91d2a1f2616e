// Opens of the files whose path holds a mark wait while the mark is held, by standing
// in for the C library's opens: a file that is slow to read, to show that whoever asked
// for it did not wait. Include it in one source of a program only; a plug-in loaded at
// run time reaches these through the program's own symbols, so such a program exports
// them (ENABLE_EXPORTS).
#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

namespace testsupport
{

class HeldOpens
{
public:
    // Opens of paths holding mark wait from now on.
    static void hold(const std::string& mark)
    {
        std::lock_guard<std::mutex> lock(mutex());
        mark_() = mark;
    }
    // The opens waiting go on, and later ones do not wait.
    static void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            mark_().clear();
        }
        changed().notify_all();
    }
    // Counts the opens of paths holding mark from now on, without holding them.
    static void watch(const std::string& mark)
    {
        std::lock_guard<std::mutex> lock(mutex());
        watched_() = mark;
        seen_() = 0;
    }
    static int seen()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return seen_();
    }
    // True once an open waits, within ms milliseconds.
    static bool waitForAnOpen(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex());
        return changed().wait_for(lock, std::chrono::milliseconds(ms),
                                  [] { return waiting_() > 0; });
    }

    // The stand-ins' part: waits while path holds the mark.
    static void pass(const char* path)
    {
        std::unique_lock<std::mutex> lock(mutex());
        if (path != nullptr && !watched_().empty() && std::strstr(path, watched_().c_str()))
            ++seen_();
        if (path == nullptr || mark_().empty() || std::strstr(path, mark_().c_str()) == nullptr)
            return;
        ++waiting_();
        changed().notify_all();
        changed().wait(lock, [] { return mark_().empty(); });
        --waiting_();
    }

private:
    // Never destroyed: an open may pass here while the program ends.
    static std::mutex& mutex()
    {
        static std::mutex* const m = new std::mutex;
        return *m;
    }
    static std::condition_variable& changed()
    {
        static std::condition_variable* const c = new std::condition_variable;
        return *c;
    }
    static std::string& mark_()
    {
        static std::string* const m = new std::string;
        return *m;
    }
    static int& waiting_()
    {
        static int n = 0;
        return n;
    }
    static std::string& watched_()
    {
        static std::string* const m = new std::string;
        return *m;
    }
    static int& seen_()
    {
        static int n = 0;
        return n;
    }
};

namespace detail
{

// The C library's open of that name, after the hold on path.
inline int heldOpen(const char* name, const char* path, int flags, va_list args)
{
    // open's third argument is there only when the flags may create a file.
    const int mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;
    HeldOpens::pass(path);
    using Open = int (*)(const char*, int, ...);
    const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
    return real(path, flags, mode);
}

} // namespace detail
} // namespace testsupport

extern "C"
{

    __attribute__((visibility("default"))) int open(const char* path, int flags, ...)
    {
        va_list args;
        va_start(args, flags);
        const int fd = testsupport::detail::heldOpen("open", path, flags, args);
        va_end(args);
        return fd;
    }

    __attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
    {
        va_list args;
        va_start(args, flags);
        const int fd = testsupport::detail::heldOpen("open64", path, flags, args);
        va_end(args);
        return fd;
    }

} // extern "C"
