// One slot of the buffer bank: the host buffer~ bound to a name when the slot was made.
#pragma once

#include "host/buffers.h"
#include "host/symbols.h"

struct BufferHandler
{
    // Binds to the buffer~ bound to name; a name bound to nothing or to another kind
    // of object leaves the slot unbound, with a message.
    explicit BufferHandler(t_symbol* name);

    // The bound buffer while it holds samples, else null: a buffer~ that could not
    // allocate its samples is as good as absent.
    t_buffer* withSamples() const;

    t_buffer* buffer; // null: unbound
    t_symbol* name;

    static t_symbol* buffer_obj; // "buffer~"
};
