// The patch an object builds (tolvexbox's stored patch), shown as Pd boxes: Pd's side
// of the host's patcher operations, on a canvas of the object's own.
#pragma once

#include "HostBridge.h"

#include <m_pd.h>

namespace pdpatcher
{

struct Level;

// The canvas named name for the patch an object made on the current canvas builds; it
// belongs to the object, opens when the object is clicked and is saved with nothing.
Level* new_level(const char* name);
// Once the patch is built: the inlets and outlets of its subpatches that no connection
// has shown to be signal or control yet are made, as control ones.
void finish(Level* level);
void free_level(Level* level);
// Opens its canvas.
void open(Level* level);
// Adds the canvas's signal objects to Pd's signal chain, as a subpatch's are, at the
// place of the object that owns it.
void dsp(Level* level);

const bridge::PatchView& view();

} // namespace pdpatcher
