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

// Bytes of sounds that no object holds any more kept for a while, so that a sound
// chosen again soon (a tampura's first string between Pa, Ma and Ni) is not read again.
#ifndef VINDRASOL_RECENT_SOUND_BYTES
#define VINDRASOL_RECENT_SOUND_BYTES (16 << 20)
#endif
const std::size_t kRecentBytes = VINDRASOL_RECENT_SOUND_BYTES;

struct Sound
{
    std::string key; // the path its file was found at, or a bundle resource's id
    BufferAudio* buffer;
    int holds;                  // 0: kept as a recent sound
    FileIdentity file;          // of the file read: a bundle resource's is found by the load
    bool current;               // found by its key; false once its file has changed
    bool recent = false;        // no holds: counted among the recent bytes
    unsigned long released = 0; // when its last hold went, for the oldest recent first
};

std::size_t bytesOf(const BufferAudio* b)
{
    return static_cast<std::size_t>(b->capacity) * static_cast<std::size_t>(b->channels) *
           sizeof(float);
}

struct Store
{
    std::mutex mutex; // never held while a sound is read
    std::vector<Sound> sounds;
    std::size_t recentBytes = 0;
    unsigned long releases = 0;

    // Under mutex: the sounds that go, for the caller to free once it has let go.
    void drop(std::vector<Sound>::iterator it, std::vector<BufferAudio*>& freed)
    {
        if (it->recent)
            recentBytes -= bytesOf(it->buffer);
        freed.push_back(it->buffer);
        sounds.erase(it);
    }
    void keepRecentWithin(std::size_t bound, std::vector<BufferAudio*>& freed)
    {
        while (recentBytes > bound)
        {
            auto oldest = sounds.end();
            for (auto it = sounds.begin(); it != sounds.end(); ++it)
                if (it->recent && (oldest == sounds.end() || it->released < oldest->released))
                    oldest = it;
            drop(oldest, freed);
        }
    }
};

// Never destroyed: objects may give their holds back after the other statics went.
Store& store()
{
    static Store* const s = new Store;
    return *s;
}

void freeAll(const std::vector<BufferAudio*>& freed)
{
    for (BufferAudio* b : freed)
        delete b;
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
    // Taken before the read: a change while it reads shows at the next take.
    FileIdentity file = resource ? FileIdentity() : identityOf(key.c_str());
    Store& st = store();
    std::vector<BufferAudio*> freed;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        for (auto it = st.sounds.begin(); it != st.sounds.end(); ++it)
        {
            if (!it->current || it->key != key)
                continue;
            const FileIdentity now = resource ? identityOf(it->buffer->path) : file;
            // A copy the taker holds outlives its file; a recent one does not.
            if (now == it->file || (it->buffer == keep && it->holds > 0 && !now.exists))
            {
                if (it->recent)
                    st.recentBytes -= bytesOf(it->buffer);
                it->recent = false;
                ++it->holds;
                return it->buffer;
            }
            it->current = false;
            if (it->recent)
                st.drop(it, freed);
            break;
        }
    }
    freeAll(freed);

    BufferAudio* read = readSound(key.c_str(), PatchFolders());
    if (read == nullptr)
        return nullptr;
    if (resource)
        file = identityOf(read->path);
    try
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        for (Sound& other : st.sounds)
            if (other.current && other.key == key)
                other.current = false; // read meanwhile by another taker: this one is newer
        st.sounds.push_back({key, read, 1, file, true});
        return read;
    }
    catch (const std::bad_alloc&)
    {
        delete read;
        return nullptr;
    }
}

void SharedSounds::giveBack(BufferAudio* buffer)
{
    if (buffer == nullptr)
        return;
    Store& st = store();
    std::vector<BufferAudio*> freed;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        auto it = st.sounds.begin();
        while (it != st.sounds.end() && it->buffer != buffer)
            ++it;
        if (it == st.sounds.end())
            freed.push_back(buffer); // not held here: the caller's own
        else if (--it->holds == 0)
        {
            if (it->current && bytesOf(buffer) <= kRecentBytes)
            {
                it->recent = true;
                it->released = ++st.releases;
                st.recentBytes += bytesOf(buffer);
                st.keepRecentWithin(kRecentBytes, freed);
            }
            else
                st.drop(it, freed);
        }
    }
    freeAll(freed);
}

int SharedSounds::holds(const BufferAudio* buffer)
{
    Store& st = store();
    std::lock_guard<std::mutex> lock(st.mutex);
    for (const Sound& s : st.sounds)
        if (s.buffer == buffer)
            return s.holds;
    return 0;
}
