// Bundle services: a plug-in's bundle found by its identifier, the host's main
// bundle, and the files among a bundle's resources.
//
// A bundle is a folder; its resources are the regular files of its Resources/
// folder. Objects made by the "create" and "copy" calls are released with
// release(); bundles are never released.
#pragma once

#include <cstddef>

#include "platform/api.h"

namespace platform
{

struct Bundle;
struct String;
struct Location;

// The bundle registered under identifier, or null.
PLATFORM_API Bundle* bundle_with_identifier(const char* identifier);

// The host's main bundle, or null when it has none.
PLATFORM_API Bundle* main_bundle();

// A new string holding text, or null when text is null or holds a byte outside ASCII.
PLATFORM_API String* string_create_ascii(const char* text);

// The location of the resource file "<name>.<type>" of bundle, or null. Names are
// exact and case-sensitive; a name holding "/" or equal to "." or ".." finds nothing.
PLATFORM_API Location* bundle_copy_resource_location(Bundle* bundle, const String* name,
                                                     const String* type);

// Writes location's path, NUL-terminated, into buffer; absolute resolves it first.
// False when it does not fit in size bytes.
PLATFORM_API bool location_path(const Location* location, bool absolute, unsigned char* buffer,
                                std::size_t size);

// Releases a string or a location made above; null is ignored.
PLATFORM_API void release(String* string);
PLATFORM_API void release(Location* location);

// Registry: the host registers each bundle it loads; tests register their own.
PLATFORM_API void register_bundle(const char* identifier, const char* folder);
PLATFORM_API void unregister_bundle(const char* identifier);
// The main bundle is the folder given, or none for null.
PLATFORM_API void set_main_bundle(const char* folder);
PLATFORM_API void clear_bundles();

// The folder of bundle (for the host's own use and for tests).
PLATFORM_API const char* bundle_folder(const Bundle* bundle);

} // namespace platform
