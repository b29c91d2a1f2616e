// Named sample buffers: `buffer~` objects bound to their name's symbol.
#pragma once

#include <cstdint>

#include "host/api.h"
#include "host/objects.h"

struct t_buffer
{
    t_object b_obj; // its ob_sym is "buffer~"
    t_symbol* b_name;
    float* b_samples; // frame after frame, the channels of a frame interleaved
    int32_t b_frames;
    int32_t b_nchans;
    int32_t b_size; // samples: frames x channels
    float b_sr;
    float b_1oversr;
    float b_msr; // samples per millisecond
    int32_t b_modtime;
};
