// The library's messages go to standard output, one line each, flushed as they are
// written so that they keep their place among the host's and the VM's output.
#pragma once

// Prints format with its arguments; a format that does not end its own line gets a
// line end.
void printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
