// The patch an object builds (tolvexbox's stored patch), shown as Pd boxes: Pd's side
// of the host's patcher operations, on a canvas of the object's own.
#pragma once

#include "HostBridge.h"

#include <m_pd.h>

namespace pdpatcher
{

struct Level;

// The canvas for the patch an object made on the current canvas builds, named name
// and a number of its own (tolvexbox-1) once it holds a box; it belongs to the object,
// opens when the object is clicked and is saved with nothing.
Level* new_level(const char* name);
// Signal processing goes on after a build: not a start of it a person asked for.
bool resuming_after_build();
// Whether canvas shows a patch, or a subpatch of one, that is not yet all built.
bool being_built(const t_canvas* canvas);
void free_level(Level* level);
// Opens its canvas.
void open(Level* level);
// Adds the canvas's signal objects to Pd's signal chain, as a subpatch's are, at the
// place of the object that owns it.
void dsp(Level* level);

const bridge::PatchView& view();

} // namespace pdpatcher
