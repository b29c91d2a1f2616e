// The host console: one line per call, kept with its kind and object.
//
// Formats are printf formats; outside text travels only through "%s". A text that
// ends in "\n" carries its own line end. `error` has C++ linkage, so it never
// meets the C library's error(3).
#pragma once

#include <string>
#include <vector>

#include "host/api.h"

struct t_object;

HOST_API void post(const char* format, ...) __attribute__((format(printf, 1, 2)));
HOST_API void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
HOST_API void object_post(t_object* x, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
HOST_API void object_error(t_object* x, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Text for standard error as it stands, no kind before it and no line end added; a
// host with a window of its own shows it there instead. Never a console line.
HOST_API void stderr_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same text, written for x: a host with a window shows it as x's.
HOST_API void object_stderr(t_object* x, const char* text);

// While a capture lives, the lines the calling thread writes are kept by it instead of
// reaching the console: work done on a thread of a plug-in's own (a sound read by its
// loader) has its lines posted later, on the message side, for the object they concern.
class HOST_API ConsoleCapture
{
public:
    struct Line
    {
        enum Kind
        {
            Post,
            Error,
            StandardError // stderr_printf's text
        } kind;
        std::string text;
    };

    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // The lines kept so far, which the capture then forgets.
    std::vector<Line> take();
    void keep(Line::Kind kind, std::string text);

private:
    ConsoleCapture* outer_;
    std::vector<Line> lines_;
};
