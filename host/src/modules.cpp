#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "internal.h"
#include "platform/bundles.h"

namespace
{

struct Modules
{
    std::recursive_mutex mutex;
    std::vector<std::string> paths;
    std::map<std::string, void*> loaded; // by folder or module name; never unloaded
    std::string loading;
};

Modules& modules()
{
    static Modules* m = new Modules;
    return *m;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string base_name(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

std::string read_identifier(const std::string& folder)
{
    std::ifstream in(folder + "/identifier");
    std::string id;
    std::getline(in, id);
    while (!id.empty() && (id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    return id;
}

bool run_main(const std::string& name, int (*main_routine)())
{
    Modules& m = modules();
    m.loading = name;
    host_detail::set_current_class(nullptr);
    main_routine();
    host_detail::set_current_class(nullptr);
    m.loading.clear();
    return true;
}

} // namespace

namespace host_internal
{

const std::string& loading_module()
{
    return modules().loading;
}

} // namespace host_internal

namespace host
{

void add_bundle_path(const std::string& folder)
{
    Modules& m = modules();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    m.paths.push_back(folder);
}

bool load_bundle(const std::string& folder)
{
    Modules& m = modules();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    char resolved[PATH_MAX];
    const std::string key = ::realpath(folder.c_str(), resolved) ? resolved : folder;
    if (m.loaded.count(key))
        return true;

    const std::string name = base_name(key);
    const std::string module = key + "/" + name + ".so";
    if (!exists(module))
    {
        error("bundle %s: no module %s", folder.c_str(), module.c_str());
        return false;
    }
    // The bundle is known before main runs: set-up may already look for it.
    const std::string identifier = read_identifier(key);
    if (!identifier.empty())
        platform::register_bundle(identifier.c_str(), key.c_str());

    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = ::dlerror();
        error("bundle %s: cannot load: %s", folder.c_str(), why ? why : "unknown reason");
        return false;
    }
    void* entry = ::dlsym(handle, "main");
    if (entry == nullptr)
    {
        error("bundle %s: the module has no main", folder.c_str());
        ::dlclose(handle);
        return false;
    }
    m.loaded[key] = handle;
    return run_main(name, reinterpret_cast<int (*)()>(entry));
}

bool load_module(const std::string& name, int (*main_routine)())
{
    Modules& m = modules();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (main_routine == nullptr)
        return false;
    if (m.loaded.count(name))
        return true;
    m.loaded[name] = nullptr;
    return run_main(name, main_routine);
}

t_class* find_class(const std::string& name)
{
    root_patcher(); // the built-in classes exist from here on
    if (t_class* c = host_internal::registered_class(name))
        return c;
    // A class name is a bundle's name, never a path: a patch cannot reach outside
    // the bundle folders.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return nullptr;
    Modules& m = modules();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    for (const std::string& path : m.paths)
    {
        const std::string folder = path + "/" + name;
        if (exists(folder + "/" + name + ".so"))
        {
            load_bundle(folder);
            break;
        }
    }
    return host_internal::registered_class(name);
}

} // namespace host
