// Where the boxes of a built patch stand on its canvas, in Pd's way of drawing them:
// a cord runs straight from the bottom of an outlet to the top of an inlet.
//
// Boxes given a place keep it. The others are laid out in rows, each box below every
// box that feeds it (a cord that closes a loop excepted), the rows no wider than a
// window; each box as near as it can be to the boxes it is joined to, and out of the
// way of the cords that pass its row, so that no cord runs through a box it does not
// join. Inlet boxes stand in the first row and outlet boxes in the last, each in
// the order they were made from left to right, as Pd orders a subpatch's inlets and
// outlets by their place. Nothing overlaps what the layout places.
#pragma once

#include <vector>

namespace layout
{

struct Box
{
    enum Role
    {
        Plain,
        Inlet, // a subpatch's inlet or outlet box
        Outlet
    } role = Plain;
    int width = 0, height = 0;
    int inlets = 0, outlets = 0; // as Pd draws them along its top and bottom
    bool placed = false;         // x and y are given
    int x = 0, y = 0;            // the place, given or found
};

struct Cord
{
    int from, outlet, to, inlet; // boxes by their index, in the order made
};

struct Rect
{
    int x1, y1, x2, y2;
};

// Pd's places of a box's inlet and outlet k, where a cord ends and starts.
int inlet_x(const Box& box, int k);
int outlet_x(const Box& box, int k);

// Places every box that has no place yet.
void place(std::vector<Box>& boxes, const std::vector<Cord>& cords);

// Checks of a layout, also for the tests: boxes that overlap (pairs of indices), and
// cords that run through a box they do not join (cord index, box index).
std::vector<std::pair<int, int>> overlaps(const std::vector<Box>& boxes);
std::vector<std::pair<int, int>> cords_through_boxes(const std::vector<Box>& boxes,
                                                     const std::vector<Cord>& cords);

} // namespace layout
