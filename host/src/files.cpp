#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "host/runtime.h"

namespace
{

struct PatchFolder
{
    std::mutex mutex;
    std::string folder;
};

PatchFolder& patch_folder()
{
    static PatchFolder* f = new PatchFolder;
    return *f;
}

// Set by set_creation_folders for the objects its thread makes.
thread_local bool creating_with_folders = false;
thread_local PatchFolders creation_folders;

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// errno for what a path names instead of a regular file, beyond the system's own.
enum Irregular : int
{
    kFolder = 0x10001,
    kPipe,
    kDevice,
    kSocket,
    kOther
};

// 0 for a regular file, else what it is.
int irregularity(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return 0;
    if (S_ISDIR(st.st_mode))
        return kFolder;
    if (S_ISFIFO(st.st_mode))
        return kPipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return kDevice;
    if (S_ISSOCK(st.st_mode))
        return kSocket;
    return kOther;
}

// A regular file at path for reading, never waiting: a named pipe put there between
// the look and the open opens at once and is refused too.
std::FILE* open_regular(const char* path, const char* mode)
{
    struct stat st;
    if (::stat(path, &st) == 0 && irregularity(st) != 0)
    {
        errno = irregularity(st);
        return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    int why = ::fstat(fd, &st) == 0 ? irregularity(st) : errno;
    if (why == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        why = errno;
    std::FILE* file = why == 0 ? ::fdopen(fd, mode) : nullptr;
    if (file == nullptr)
    {
        why = why != 0 ? why : errno;
        ::close(fd);
        errno = why;
    }
    return file;
}

} // namespace

PatchFolders patch_folders()
{
    if (creating_with_folders)
        return creation_folders;
    PatchFolder& f = patch_folder();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.folder.empty() ? PatchFolders() : PatchFolders{f.folder};
}

std::string find_patch_file(const char* path, const PatchFolders& folders)
{
    if (path == nullptr)
        return std::string();
    if (path[0] == '/' || path[0] == '\0')
        return path;
    for (const std::string& folder : folders)
    {
        if (folder.empty())
            continue;
        std::string beside = folder.back() == '/' ? folder + path : folder + "/" + path;
        if (exists(beside))
            return beside;
    }
    // Absolute, so that it names the same file for whoever looks at it later.
    char here[PATH_MAX];
    if (exists(path) && ::getcwd(here, sizeof here) != nullptr)
        return std::string(here) + "/" + path;
    return path;
}

std::FILE* open_patch_file(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
    {
        errno = ENOENT;
        return nullptr;
    }
    return open_regular(find_patch_file(path, patch_folders()).c_str(), mode);
}

const char* patch_file_error(int err)
{
    switch (err)
    {
    case kFolder:
        return "a folder, not a regular file";
    case kPipe:
        return "a named pipe, not a regular file";
    case kDevice:
        return "a device, not a regular file";
    case kSocket:
        return "a socket, not a regular file";
    case kOther:
        return "not a regular file";
    default:
        return std::strerror(err);
    }
}

bool patch_file_irregular(int err)
{
    return err >= kFolder && err <= kOther;
}

namespace host
{

void set_patch_folder(const std::string& folder)
{
    PatchFolder& f = patch_folder();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.folder = folder;
}

void set_creation_folders(const std::vector<std::string>& folders)
{
    creating_with_folders = true;
    creation_folders = folders;
}

} // namespace host
