#include "toolkit/AudioResource.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "host/console.h"
#include "platform/bundles.h"
#include "toolkit/AIFFReader_File.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/PluginBundle.h"
#include "toolkit/SPCMIReader.h"
#include "toolkit/WAVEReader_File.h"

namespace
{

// The longest path the system opens.
const std::size_t kLongestId = PATH_MAX - 1;

bool endsWith(const char* id, std::size_t n, const char* extension)
{
    const std::size_t e = std::strlen(extension);
    return n >= e && strcasecmp(id + n - e, extension) == 0;
}

// The platform objects of one resource search, released together.
struct SearchObjects
{
    ~SearchObjects()
    {
        platform::release(name);
        platform::release(lowered);
        platform::release(type);
        platform::release(location);
    }
    platform::String* name = nullptr;
    platform::String* lowered = nullptr;
    platform::String* type = nullptr;
    platform::Location* location = nullptr;
};

} // namespace

std::recursive_mutex& moduleLoadLock()
{
    // Never destroyed: the cache is cleared after other statics have gone.
    static std::recursive_mutex* const lock = new std::recursive_mutex;
    return *lock;
}

BufferAudio* readSound(const char* id, const PatchFolders& folders)
{
    if (id == nullptr)
        return nullptr;
    const std::string path =
        std::strncmp(id, "::", 2) == 0 ? std::string(id) : find_patch_file(id, folders);
    AudioResource resource(path.c_str());
    return resource.loaded ? resource.buffer : nullptr;
}

AudioResource::AudioResource(const char* id_)
    : id(id_ ? strdup(id_) : nullptr), buffer(nullptr), loaded(false), format(None)
{
    if (id != nullptr)
    {
        std::lock_guard<std::recursive_mutex> loading(moduleLoadLock());
        loaded = load();
    }
}

AudioResource::~AudioResource()
{
    free(id);
}

bool AudioResource::load()
{
    if (std::strncmp(id, "::", 2) == 0)
        return findBundleResource(id + 2);
    const std::size_t n = std::strlen(id);
    if (n > kLongestId)
    {
        error("Sound file %s: the name is too long (%zu characters; at most %zu)", id, n,
              kLongestId);
        return false;
    }
    if (endsWith(id, n, ".aiff") || endsWith(id, n, ".aifc") || endsWith(id, n, ".aif"))
        return readWith(id, &AIFFReader_File::moduleReader(), Aiff);
    if (endsWith(id, n, ".wave") || endsWith(id, n, ".wav"))
        return readWith(id, &WAVEReader_File::moduleReader(), Wave);
    // ".spcmi" needs a name before it.
    if (n >= 7 && endsWith(id, n, ".spcmi"))
        return readSpcmi(id);
    error("Sound file %s is neither AIFF nor WAVE nor SPCMI", id);
    return false;
}

bool AudioResource::readWith(const char* path, AUDIOReader* reader, int32_t kind)
{
    format = kind;
    buffer = new (std::nothrow) BufferAudio(id, path);
    if (buffer == nullptr)
        return false;
    const bool ok = reader->open(path, buffer);
    if (!ok)
    {
        delete buffer;
        buffer = nullptr;
    }
    return ok;
}

bool AudioResource::readSpcmi(const char* path)
{
    format = Spcmi;
    buffer = new (std::nothrow) BufferAudio(path, path);
    if (buffer == nullptr)
        return false;
    bool ok;
    {
        SPCMIReader reader(path);
        ok = reader.read(buffer);
    }
    if (!ok)
    {
        delete buffer;
        buffer = nullptr;
    }
    return ok;
}

bool AudioResource::findBundleResource(const char* name)
{
    platform::Bundle* mainBundle = platform::main_bundle();
    platform::Bundle* pluginBundle = getPluginBundle();
    if (pluginBundle == nullptr)
        pluginBundle = mainBundle;
    if (pluginBundle == nullptr)
    {
        error("No NSBundle mainBundle");
        return false;
    }

    SearchObjects objects;
    objects.name = platform::string_create_ascii(name);
    if (objects.name == nullptr)
        return false;
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    objects.lowered = platform::string_create_ascii(lower.c_str());

    // A resource is a file of the bundle itself: names that could reach outside it
    // find nothing.
    const bool confined = std::strchr(name, '/') == nullptr && std::strstr(name, "..") == nullptr;
    const char* found = nullptr;
    static const char* const kTypes[] = {"spcmi", "aiff", "aif"};
    for (const char* type : kTypes)
    {
        if (!confined)
            break;
        platform::release(objects.type);
        objects.type = platform::string_create_ascii(type);
        const struct
        {
            platform::Bundle* bundle;
            const platform::String* name;
        } tries[] = {{pluginBundle, objects.name},
                     {mainBundle, objects.name},
                     {pluginBundle, objects.lowered},
                     {mainBundle, objects.lowered}};
        for (const auto& t : tries)
        {
            objects.location =
                platform::bundle_copy_resource_location(t.bundle, t.name, objects.type);
            if (objects.location != nullptr)
                break;
        }
        if (objects.location != nullptr)
        {
            found = type;
            break;
        }
    }
    if (found == nullptr)
    {
        error("Loading resource file %s : No File found", name);
        return false;
    }

    unsigned char path[512] = "";
    if (!platform::location_path(objects.location, true, path, sizeof path))
    {
        path[sizeof path - 1] = '\0';
        error("Loading resource file %s : File path error=%s", name,
              reinterpret_cast<const char*>(path));
        return false;
    }
    const char* file = reinterpret_cast<const char*>(path);
    if (std::strcmp(found, "spcmi") == 0)
        return readSpcmi(file);
    return readWith(file, &AIFFReader_File::moduleReader(), Aiff);
}
