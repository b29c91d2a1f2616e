#include "platform/bundles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

struct Bundle
{
    std::string folder;
};

struct String
{
    std::string text;
};

struct Location
{
    std::string path;
};

namespace
{

struct Registry
{
    std::mutex mutex;
    // Bundles live until the process ends: callers keep their pointers.
    std::map<std::string, std::unique_ptr<Bundle>> byIdentifier;
    std::unique_ptr<Bundle> main;
    bool hasMain = false;
    // Unregistered bundles stay allocated for any caller that still holds one.
    std::vector<std::unique_ptr<Bundle>> retired;
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: modules may ask during exit
    return *r;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool confinedName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

Bundle* bundle_with_identifier(const char* identifier)
{
    if (identifier == nullptr)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byIdentifier.find(identifier);
    return it == r.byIdentifier.end() ? nullptr : it->second.get();
}

Bundle* main_bundle()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.hasMain ? r.main.get() : nullptr;
}

String* string_create_ascii(const char* text)
{
    if (text == nullptr)
        return nullptr;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p > 0x7F)
            return nullptr;
    return new String{text};
}

Location* bundle_copy_resource_location(Bundle* bundle, const String* name, const String* type)
{
    if (bundle == nullptr || name == nullptr || type == nullptr)
        return nullptr;
    if (!confinedName(name->text) || type->text.find('/') != std::string::npos)
        return nullptr;
    std::string path = bundle->folder + "/Resources/" + name->text + "." + type->text;
    if (!isRegularFile(path))
        return nullptr;
    return new Location{path};
}

bool location_path(const Location* location, bool absolute, unsigned char* buffer, std::size_t size)
{
    if (location == nullptr || buffer == nullptr || size == 0)
        return false;
    std::string path = location->path;
    if (absolute)
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr)
            return false;
        path = resolved;
    }
    if (path.size() + 1 > size)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

void release(String* string)
{
    delete string;
}

void release(Location* location)
{
    delete location;
}

void register_bundle(const char* identifier, const char* folder)
{
    if (identifier == nullptr || folder == nullptr)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.byIdentifier[identifier];
    if (slot)
        slot->folder = folder; // keep the pointer that earlier callers hold
    else
        slot.reset(new Bundle{folder});
}

void unregister_bundle(const char* identifier)
{
    if (identifier == nullptr)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byIdentifier.find(identifier);
    if (it != r.byIdentifier.end())
    {
        r.retired.push_back(std::move(it->second));
        r.byIdentifier.erase(it);
    }
}

void set_main_bundle(const char* folder)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (folder == nullptr)
    {
        r.hasMain = false;
        return;
    }
    if (!r.main)
        r.main.reset(new Bundle{folder});
    else
        r.main->folder = folder;
    r.hasMain = true;
}

void clear_bundles()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& entry : r.byIdentifier)
        r.retired.push_back(std::move(entry.second));
    r.byIdentifier.clear();
    r.hasMain = false;
}

const char* bundle_folder(const Bundle* bundle)
{
    return bundle == nullptr ? nullptr : bundle->folder.c_str();
}

} // namespace platform
