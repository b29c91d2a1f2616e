// The plug-in's own bundle, found once per module by its identifier.
#pragma once

#include "platform/bundles.h"

// Every plug-in module defines its own bundle identifier (the build generates it).
extern const char* const kPluginBundleIdentifier;

// The bundle of kPluginBundleIdentifier, or else, with one console message per
// module, the host's main bundle; null when there is neither.
platform::Bundle* getPluginBundle();
