#include "toolkit/PluginBundle.h"

#include <mutex>

#include "host/console.h"

namespace
{

std::mutex lookupLock;
bool lookupDone = false;
platform::Bundle* pluginBundle = nullptr;

} // namespace

platform::Bundle* getPluginBundle()
{
    std::lock_guard<std::mutex> lock(lookupLock);
    if (lookupDone || pluginBundle != nullptr)
        return pluginBundle;
    lookupDone = true;
    pluginBundle = platform::bundle_with_identifier(kPluginBundleIdentifier);
    if (pluginBundle != nullptr)
        return pluginBundle;
    error("Bundle %s not found. Using main bundle instead.",
          kPluginBundleIdentifier ? kPluginBundleIdentifier : "");
    pluginBundle = platform::main_bundle();
    return pluginBundle;
}
