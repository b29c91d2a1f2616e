// Files that a patch names.
#pragma once

#include <cstdio>

#include "host/api.h"

// Opens a file named in a patch as fopen does: a relative path is looked up beside
// the patch being played first, then in the current folder. When neither opens,
// errno is the current folder's reason.
HOST_API std::FILE* open_patch_file(const char* path, const char* mode);
