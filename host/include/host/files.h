// Files that a patch names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/api.h"

// Folders where an object looks for the files its patch names, first to last.
using PatchFolders = std::vector<std::string>;

// The folders of the objects made on the calling thread, before the current folder:
// the patch's own folder in hostrun; in Pd, where each box sets them as it is made
// (set_creation_folders), the folder of the canvas that holds it, then Pd's search
// path. An object keeps those it was made with.
HOST_API PatchFolders patch_folders();
// The file that path names for an object that looks in folders: the first of them
// that holds a file of that name, else the current folder's (as an absolute path).
// path itself when it is absolute or empty, or when no such file exists.
HOST_API std::string find_patch_file(const char* path, const PatchFolders& folders);
// Opens a file named in a patch for reading, as fopen does: a relative path is looked
// up in patch_folders() first, then in the current folder. Only a regular file is
// opened: a named pipe, a device, a folder or a socket is refused without waiting for
// anything. When nothing opens, errno says why (patch_file_error).
HOST_API std::FILE* open_patch_file(const char* path, const char* mode);
// The text of errno err as open_patch_file leaves it: the system's, or what the path
// named instead of a regular file ("a named pipe, not a regular file").
HOST_API const char* patch_file_error(int err);
// Whether err is open_patch_file's refusal of a file that is no regular file.
HOST_API bool patch_file_irregular(int err);
