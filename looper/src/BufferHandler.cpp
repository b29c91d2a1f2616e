/*
 * Looks up the object bound to a name once, when the slot is built, and keeps it only if its
 * ob_sym is the buffer~ symbol.
 */
#include "looper/BufferHandler.h"

#include <cstring>

#include "host/objects.h"
#include "looper/Messages.h"

t_symbol* BufferHandler::buffer_obj = gensym("buffer~");

BufferHandler::BufferHandler(t_symbol* name) : buffer(nullptr), name(name)
{
    auto* thing = static_cast<t_object*>(name->s_thing);
    if (thing != nullptr && thing->ob_sym == buffer_obj)
        buffer = reinterpret_cast<t_buffer*>(thing);
    // The name "undefined" marks a slot left empty on purpose: it stays unbound without a message.
    if (buffer == nullptr && std::strcmp(name->s_name, "undefined") != 0)
        printMessage("ERROR : No buffer with name %s found. Try to apply rebind later.\n",
                     name->s_name);
}

t_buffer* BufferHandler::withSamples() const
{
    return buffer != nullptr && buffer->b_samples != nullptr ? buffer : nullptr;
}
