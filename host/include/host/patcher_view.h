// A patcher shown by another host: the boxes that the patcher operations of the
// plug-in interface make in it (a box by its text, a connection, a stored value) are
// made by that host instead, as its own, while the host's box keeps the text, the
// attributes and the value. The patch runner shows none; the Pd library shows the
// patches tolvexbox builds.
#pragma once

#include <string>
#include <vector>

#include "host/atoms.h"
#include "host/objects.h"

namespace host
{

// The other host's side. A level is its handle of a shown patcher, a box its handle
// of a box it made; the host never looks inside either.
struct PatcherView
{
    // The box of text in level; null when none could be made (the host's box then
    // stands for nothing, as one whose object cannot be made).
    void* (*make_box)(void* level, const std::string& text);
    // The level that shows box's subpatcher ("p" and "patcher" boxes).
    void* (*subpatcher)(void* box);
    // Connects two boxes of level; false when the connection cannot be made.
    bool (*connect)(void* level, void* from, int outlet, void* to, int inlet);
    // Gives box a stored value; false when it takes none.
    bool (*set_value)(void* box, const std::vector<t_atom>& value);
    // Places box where its patching_rect attribute (x, y, width, height) puts it; a
    // view without places has none.
    void (*place)(void* box, double x, double y) = nullptr;
    // What is built in level, its subpatchers' levels included, is all made
    // (patcher_built).
    void (*built)(void* level) = nullptr;
};

HOST_API void set_patcher_view(const PatcherView& view);
// Boxes made in patcher from now on are shown in level; null shows them no more.
HOST_API void show_patcher(t_object* patcher, void* level);

} // namespace host
