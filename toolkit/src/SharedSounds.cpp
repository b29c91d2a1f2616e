#include "toolkit/SharedSounds.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "toolkit/AudioResource.h"
#include "toolkit/BufferAudio.h"

namespace
{

// What tells one version of a file from another.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};

    bool operator==(const FileIdentity& o) const
    {
        return exists && o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileIdentity identityOf(const char* path)
{
    FileIdentity id;
    struct stat s;
    if (path == nullptr || stat(path, &s) != 0)
        return id;
    id.exists = true;
    id.device = s.st_dev;
    id.inode = s.st_ino;
    id.size = s.st_size;
    id.modified = s.st_mtim;
    return id;
}

bool isBundleResource(const char* id)
{
    return std::strncmp(id, "::", 2) == 0;
}

struct Sound
{
    std::string key; // the path its file was found at, or a bundle resource's id
    BufferAudio* buffer;
    int holds;
    FileIdentity file; // of the file read: a bundle resource's is found by the load
    bool current;      // found by its id; false once its file has changed
};

struct Store
{
    std::vector<Sound> sounds;
};

// Never destroyed: objects may give their holds back after the other statics went.
Store& store()
{
    static Store* const s = new Store;
    return *s;
}

} // namespace

BufferAudio* SharedSounds::take(const char* id, const PatchFolders& folders,
                                const BufferAudio* keep)
{
    if (id == nullptr || id[0] == '\0')
        return nullptr;
    // A file by the path it is found at, so that two objects whose folders find two
    // files of one name share neither; a bundle resource by its id.
    const bool resource = isBundleResource(id);
    const std::string key = resource ? std::string(id) : find_patch_file(id, folders);
    std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
    std::vector<Sound>& sounds = store().sounds;
    for (Sound& s : sounds)
    {
        if (!s.current || s.key != key)
            continue;
        const FileIdentity now = identityOf(s.buffer->path);
        if (now == s.file || (s.buffer == keep && !now.exists))
        {
            ++s.holds;
            return s.buffer;
        }
        s.current = false;
    }

    try
    {
        sounds.reserve(sounds.size() + 1);
        // Taken before the read: a change while it reads shows at the next take.
        FileIdentity file = resource ? FileIdentity() : identityOf(key.c_str());
        AudioResource loaded(key.c_str());
        if (!loaded.loaded || loaded.buffer == nullptr)
            return nullptr;
        if (resource)
            file = identityOf(loaded.buffer->path);
        sounds.push_back({key, loaded.buffer, 1, file, true});
        return loaded.buffer;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void SharedSounds::giveBack(BufferAudio* buffer)
{
    if (buffer == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
        std::vector<Sound>& sounds = store().sounds;
        for (auto it = sounds.begin(); it != sounds.end(); ++it)
        {
            if (it->buffer != buffer)
                continue;
            if (--it->holds > 0)
                return;
            sounds.erase(it);
            break;
        }
    }
    delete buffer;
}

int SharedSounds::holds(const BufferAudio* buffer)
{
    std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
    for (const Sound& s : store().sounds)
        if (s.buffer == buffer)
            return s.holds;
    return 0;
}
