// The demo and every help patch as Pd lays them out: each box's rectangle, measured
// by Pd itself through the probe (boxprobe.cpp), overlaps no other box of its canvas
// and lies inside the canvas's window, subpatches included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/TempFolder.h>

namespace
{

using testsupport::slurp;

struct Rect
{
    int x1, y1, x2, y2;
    std::string text;
};

struct Canvas
{
    std::string path; // the patch's name, then each subpatch's
    Rect window;      // its corners on the screen
    std::vector<Rect> boxes;
};

// Opens the patches in one Pd and returns every canvas that holds a box, Pd's own
// templates left out, and the canvas the first tolvexbox that builds makes, when Pd
// knows it by its name. What Pd printed goes to log.
std::vector<Canvas> measure(const std::vector<std::string>& patches, const std::string& folder,
                            std::string& log)
{
    const std::string rects = folder + "/rects.txt";
    std::ofstream(folder + "/probe.pd")
        << "#N canvas 0 0 300 100 12;\n#X obj 10 10 loadbang;\n"
           "#X msg 10 40 write "
        << rects
        << " pd-tolvexbox-1;\n#X obj 10 70 boxprobe;\n#X msg 150 40 \\; pd quit;\n"
           "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n"
           "#X connect 0 0 3 0;\n";
    std::string command = "cd " + folder +
                          " && timeout 60 " PD_PROGRAM
                          " -nogui -noaudio -batch -stderr -path " VINDRASOL_PD_DIR
                          " -path " BOXPROBE_DIR " -lib vindrasol";
    for (const std::string& patch : patches)
        command += " -open '" + patch + "'";
    command += " -open probe.pd >pd.log 2>&1";
    std::system(command.c_str());
    log = slurp(folder + "/pd.log");

    std::map<int, Canvas> canvases;
    std::vector<int> order;
    std::istringstream lines(slurp(rects));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind;
        int id = 0, second = 0;
        Rect r{};
        words >> kind >> id >> second >> r.x1 >> r.y1 >> r.x2 >> r.y2;
        std::getline(words >> std::ws, r.text);
        if (kind == "canvas")
        {
            const std::string path =
                second < 0 ? r.text : canvases[second].path + " > pd " + r.text;
            canvases[id] = Canvas{path, r, {}};
            order.push_back(id);
        }
        else if (kind == "box")
            canvases[id].boxes.push_back(r);
    }
    std::vector<Canvas> found;
    for (int id : order)
    {
        const Canvas& c = canvases[id];
        if (c.path != "probe.pd" && c.path.rfind('_', 0) != 0 && !c.boxes.empty())
            found.push_back(c);
    }
    return found;
}

bool overlap(const Rect& a, const Rect& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

std::string describe(const Rect& r)
{
    std::ostringstream s;
    s << "[" << r.text.substr(0, 40) << (r.text.size() > 40 ? "..." : "") << "] at " << r.x1 << " "
      << r.y1 << " to " << r.x2 << " " << r.y2;
    return s.str();
}

// One line for each pair of boxes that overlap and each box outside its window: Pd's
// window shows a little less than its size, the last 12 pixels of its height and 4 of
// its width cut off, and scroll bars for a box beyond.
std::string faults(const std::vector<Canvas>& canvases)
{
    std::string found;
    for (const Canvas& c : canvases)
    {
        const int width = c.window.x2 - c.window.x1, height = c.window.y2 - c.window.y1;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
        {
            const Rect& a = c.boxes[i];
            if (a.x1 < 1 || a.y1 < 1 || a.x2 > width - 4 || a.y2 > height - 12)
                found += c.path + ": " + describe(a) + " is outside its window of " +
                         std::to_string(width) + " x " + std::to_string(height) + "\n";
            for (std::size_t j = i + 1; j < c.boxes.size(); ++j)
                if (overlap(a, c.boxes[j]))
                    found +=
                        c.path + ": " + describe(a) + " overlaps " + describe(c.boxes[j]) + "\n";
        }
    }
    return found;
}

TEST(PdPatchLayout, NoBoxOverlapsAnotherOrLeavesItsWindow)
{
    std::vector<std::string> patches{std::string(VINDRASOL_SOURCE_DIR) + "/demo/demo.pd"};
    for (const auto& entry : std::filesystem::directory_iterator(VINDRASOL_PD_DIR))
        if (entry.path().string().size() > 8 &&
            entry.path().string().compare(entry.path().string().size() - 8, 8, "-help.pd") == 0)
            patches.push_back(entry.path().string());
    ASSERT_GE(patches.size(), 11u) << "the demo and the ten help patches";

    testsupport::TempFolder folder;
    std::string log;
    const std::vector<Canvas> canvases = measure(patches, folder.path(), log);
    for (const std::string& patch : patches)
    {
        const std::string name = std::filesystem::path(patch).filename().string();
        bool seen = false;
        for (const Canvas& c : canvases)
            seen = seen || c.path == name;
        EXPECT_TRUE(seen) << name << " was not measured\n" << log;
    }
    EXPECT_EQ(faults(canvases), "");
}

// The check sees what it looks for, in a window and in a subpatch: two boxes that
// overlap, a comment of several lines over the box below it, a box on a [cnv] panel
// away from the corner Pd selects it by, and a box beyond the window's edge; boxes
// side by side or one above the other pass.
TEST(PdPatchLayout, OverlapsAndBoxesOutsideTheWindowAreSeen)
{
    testsupport::TempFolder folder;
    const std::string patch = folder.file("bad.pd");
    std::ofstream(patch)
        << "#N canvas 0 0 400 300 12;\n#X obj 20 20 float;\n#X obj 40 30 float;\n"
           "#X obj 20 100 float;\n#X obj 100 100 float;\n#X obj 20 130 float;\n"
           "#X obj 380 250 float;\n"
           "#X obj 200 150 cnv 15 150 60 empty empty empty 20 12 0 14 #e0e0e0 #404040 0;\n"
           "#X obj 300 180 float;\n#N canvas 0 0 300 200 inside 0;\n"
           "#X text 10 10 a comment long enough to take three lines in a box of this width, f "
           "20;\n#X msg 10 40 bang;\n#X restore 200 20 pd inside;\n";
    std::string log;
    const std::vector<Canvas> canvases = measure({patch}, folder.path(), log);
    ASSERT_EQ(canvases.size(), 2u) << log;
    const std::string found = faults(canvases);
    EXPECT_NE(found.find("bad.pd: [float] at 20 20 to 59 41 overlaps [float] at 40 30"),
              std::string::npos)
        << found;
    EXPECT_NE(found.find("bad.pd: [float] at 380 250"), std::string::npos) << found;
    EXPECT_NE(found.find("bad.pd > pd inside: [a comment long"), std::string::npos) << found;
    EXPECT_NE(found.find("[cnv 15 150 60"), std::string::npos) << found;
    EXPECT_EQ(found.find("[float] at 20 100"), std::string::npos) << found;
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 4) << found;
}

} // namespace
