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
// Once the patches of the boxes made since are built (when the object is made, or,
// live, in the scheduled call that a load's end brings): the inlets and outlets of
// their subpatches that no connection has shown to be signal or control yet are made,
// as control ones, every box takes its place, and signal processing, held while they
// were built, goes on.
void finish_built();
// Signal processing goes on after a build: not a start of it a person asked for.
bool resuming_after_build();
void free_level(Level* level);
// Opens its canvas.
void open(Level* level);
// Adds the canvas's signal objects to Pd's signal chain, as a subpatch's are, at the
// place of the object that owns it.
void dsp(Level* level);

const bridge::PatchView& view();

} // namespace pdpatcher
