#include "toolkit/AudioResourceCache.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "host/console.h"
#include "toolkit/AudioResource.h"
#include "toolkit/BufferAudio.h"

namespace
{

struct CacheNode
{
    CacheNode* next;
    AudioResource* resource;
    char* id;
};

CacheNode first = {nullptr, nullptr, nullptr};

// Buffers of cleared resources stay until the process ends: players may still
// point at them.
std::vector<BufferAudio*>& keptBuffers()
{
    static std::vector<BufferAudio*>* const kept = new std::vector<BufferAudio*>;
    return *kept;
}

void release(CacheNode* node)
{
    if (node->resource != nullptr && node->resource->buffer != nullptr)
        keptBuffers().push_back(node->resource->buffer);
    delete node->resource;
    free(node->id);
    node->resource = nullptr;
    node->id = nullptr;
}

struct ClearAtUnload
{
    ~ClearAtUnload() { AudioResourceCache::clear(); }
} clearAtUnload;

} // namespace

AudioResource* AudioResourceCache::get(const char* id)
{
    if (id == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(moduleLoadLock());
    CacheNode* last = &first;
    for (CacheNode* node = &first; node != nullptr; node = node->next)
    {
        if (node->id != nullptr && std::strcmp(node->id, id) == 0)
            return node->resource;
        last = node;
    }

    char* copy = strdup(id);
    AudioResource* resource = nullptr;
    if (copy != nullptr)
    {
        try
        {
            resource = new AudioResource(copy);
        }
        catch (const std::bad_alloc&)
        {
            resource = nullptr;
        }
    }
    CacheNode* node = nullptr;
    if (resource != nullptr)
        node = last->id == nullptr ? last : new (std::nothrow) CacheNode{nullptr, nullptr, nullptr};
    if (node == nullptr)
    {
        error("AudioResource with id %s not found", id);
        if (resource != nullptr)
            delete resource->buffer;
        delete resource;
        free(copy);
        return nullptr;
    }
    node->id = copy;
    node->resource = resource;
    if (node != last)
        last->next = node;
    return resource;
}

void AudioResourceCache::clear()
{
    std::lock_guard<std::recursive_mutex> lock(moduleLoadLock());
    for (CacheNode* node = first.next; node != nullptr;)
    {
        CacheNode* next = node->next;
        release(node);
        delete node;
        node = next;
    }
    release(&first);
    first.next = nullptr;
}
