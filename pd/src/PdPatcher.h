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
// Once the patch is built: the inlets and outlets of its subpatches that no connection
// has shown to be signal or control yet are made, as control ones, and every box
// takes its place.
void finish(Level* level);
void free_level(Level* level);
// Opens its canvas.
void open(Level* level);
// Adds the canvas's signal objects to Pd's signal chain, as a subpatch's are, at the
// place of the object that owns it.
void dsp(Level* level);

const bridge::PatchView& view();

} // namespace pdpatcher
