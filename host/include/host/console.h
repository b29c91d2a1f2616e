// The host console: one line per call, kept with its kind and object.
//
// Formats are printf formats; outside text travels only through "%s". A text that
// ends in "\n" carries its own line end. `error` has C++ linkage, so it never
// meets the C library's error(3).
#pragma once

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
