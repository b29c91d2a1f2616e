#include "host/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
    return std::fopen(find_patch_file(path, patch_folders()).c_str(), mode);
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
