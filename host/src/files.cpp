#include "host/files.h"

#include <cerrno>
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

} // namespace

std::FILE* open_patch_file(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
    {
        errno = ENOENT;
        return nullptr;
    }
    std::string folder;
    {
        PatchFolder& f = patch_folder();
        std::lock_guard<std::mutex> lock(f.mutex);
        folder = f.folder;
    }
    if (path[0] != '/' && path[0] != '\0' && !folder.empty())
        if (std::FILE* beside = std::fopen((folder + "/" + path).c_str(), mode))
            return beside;
    return std::fopen(path, mode);
}

namespace host
{

void set_patch_folder(const std::string& folder)
{
    PatchFolder& f = patch_folder();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.folder = folder;
}

} // namespace host
