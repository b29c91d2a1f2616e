// The module's sounds by id: one AudioResource per id, made and loaded on its first
// request and kept, failed or not, until the module goes. Their buffers are never
// released: every string that asked for an id shares its one buffer.
#pragma once

class AudioResource;

class AudioResourceCache
{
public:
    // The resource for id (look at its loaded flag before taking its buffer), or
    // null for a null id or a resource that could not be made.
    static AudioResource* get(const char* id);
    // Destroys every resource and its entry; runs when the module is unloaded.
    static void clear();
};
