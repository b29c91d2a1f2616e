// The places of a built patch's boxes: nothing overlaps, every box stands below what
// feeds it, no cord runs through a box it does not join, and a subpatch's inlets and
// outlets keep their order from left to right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layout.h"

namespace
{

using layout::Box;
using layout::Cord;

Box box(int chars, int inlets, int outlets, Box::Role role = Box::Plain)
{
    Box b;
    b.role = role;
    b.width = 7 * chars + 4;
    b.height = 21;
    b.inlets = inlets;
    b.outlets = outlets;
    return b;
}

struct Patch
{
    const char* name;
    std::vector<Box> boxes;
    std::vector<Cord> cords;
};

void PrintTo(const Patch& p, std::ostream* os)
{
    *os << p.name;
}

// The demo store's tampura: a toggle that starts 17 message boxes, which set up a
// drone of four outlets into a dac~; the fan is wider than a window.
Patch tampura()
{
    Patch p{"tampura", {box(3, 1, 6), box(8, 2, 0), box(2, 1, 1)}, {}};
    for (int chars : {5, 23, 23, 23, 20, 9, 7, 11, 10, 10, 11, 7, 3, 8, 8, 8, 8})
    {
        p.boxes.push_back(box(chars, 1, 1));
        const int m = static_cast<int>(p.boxes.size()) - 1;
        p.cords.push_back({2, 0, m, 0});
        p.cords.push_back({m, 0, 0, 0});
    }
    for (int k = 0; k < 4; ++k)
        p.cords.push_back({0, k, 1, k % 2});
    return p;
}

// A subpatch's content: inlets made in an order their cords do not follow, a loop
// back up (a box fed by what it feeds) and outlets.
Patch ports_and_loop()
{
    Patch p{"ports and loop",
            {box(6, 0, 1, Box::Inlet), box(6, 2, 1), box(6, 0, 1, Box::Inlet), box(4, 2, 2),
             box(7, 1, 0, Box::Outlet), box(7, 1, 0, Box::Outlet), box(8, 2, 1)},
            {{2, 0, 1, 0},
             {0, 0, 3, 1},
             {1, 0, 3, 0},
             {3, 1, 6, 0},
             {6, 0, 1, 1},
             {3, 0, 5, 0},
             {6, 0, 4, 0}}};
    return p;
}

// Cords that pass rows: a chain of wide boxes, each also fed straight from the top,
// as a subpatch fans one inlet out to every stage.
Patch long_cords()
{
    Patch p{"long cords", {box(6, 0, 1, Box::Inlet)}, {}};
    for (int k = 1; k <= 4; ++k)
    {
        p.boxes.push_back(box(20, 2, 1));
        p.cords.push_back({k - 1, 0, k, 0});
        p.cords.push_back({0, 0, k, 1});
    }
    p.boxes.push_back(box(7, 1, 0, Box::Outlet));
    p.cords.push_back({4, 0, 5, 0});
    p.cords.push_back({0, 0, 5, 0});
    return p;
}

class Layout : public ::testing::TestWithParam<Patch>
{
};

TEST_P(Layout, NothingOverlapsEveryBoxIsBelowWhatFeedsItAndNoCordCrossesABox)
{
    Patch p = GetParam();
    layout::place(p.boxes, p.cords);
    EXPECT_TRUE(layout::overlaps(p.boxes).empty());
    EXPECT_TRUE(layout::cords_through_boxes(p.boxes, p.cords).empty());
    int upward = 0;
    for (const Cord& c : p.cords)
    {
        const Box& from = p.boxes[static_cast<std::size_t>(c.from)];
        const Box& to = p.boxes[static_cast<std::size_t>(c.to)];
        upward += to.y < from.y + from.height;
    }
    EXPECT_LE(upward, std::string(p.name) == "ports and loop" ? 1 : 0) << "only the loop's";
    // Not spread out: no wider than all the boxes side by side.
    int side_by_side = 40;
    for (const Box& b : p.boxes)
        side_by_side += b.width + 20;
    for (const Box& b : p.boxes)
    {
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.width, side_by_side);
    }
}

INSTANTIATE_TEST_SUITE_P(Patches, Layout,
                         ::testing::Values(tampura(), ports_and_loop(), long_cords()),
                         [](const ::testing::TestParamInfo<Patch>& info)
                         {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST(LayoutPorts, InletsLeadTheFirstRowAndOutletsTheLastInTheOrderMade)
{
    Patch p = ports_and_loop();
    layout::place(p.boxes, p.cords);
    const auto& b = p.boxes;
    EXPECT_EQ(b[0].y, b[2].y);
    EXPECT_LT(b[0].x, b[2].x);
    EXPECT_EQ(b[4].y, b[5].y);
    EXPECT_LT(b[4].x, b[5].x);
    for (const Box& other : b)
    {
        EXPECT_GE(other.y, b[0].y);
        EXPECT_LE(other.y, b[4].y);
    }
}

TEST(LayoutPlaced, BoxesGivenAPlaceKeepItAndTheOthersGoBelowThem)
{
    Patch p = tampura();
    p.boxes[0].placed = p.boxes[1].placed = true;
    p.boxes[0].x = 300;
    p.boxes[0].y = 400;
    p.boxes[1].x = 300;
    p.boxes[1].y = 10;
    layout::place(p.boxes, p.cords);
    EXPECT_EQ(p.boxes[0].x, 300);
    EXPECT_EQ(p.boxes[0].y, 400);
    EXPECT_EQ(p.boxes[1].y, 10);
    EXPECT_TRUE(layout::overlaps(p.boxes).empty());
    for (std::size_t i = 2; i < p.boxes.size(); ++i)
        EXPECT_GT(p.boxes[i].y, 400 + p.boxes[0].height) << i;
}

} // namespace
