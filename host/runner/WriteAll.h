// Writing to a descriptor whole.
#pragma once

#include <cstddef>

// Writes the n bytes at data to fd, going on after interruptions and short writes;
// false, with errno set (ENOSPC when the system took nothing), when it cannot.
bool write_all(int fd, const void* data, std::size_t n);
