// tolvexbox in Pd builds its stored patch as Pd boxes on a canvas of its own: the
// boxes and connections, read back by saving that canvas, are those hostrun builds
// for the same stored patch, a subpatch's included, and they sound, in batch mode and
// live, where it is built over several ticks.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/TempFolder.h>

#include "PdCapture.h"

namespace
{

using testsupport::slurp;

int run(const std::string& command)
{
    return WEXITSTATUS(std::system(command.c_str()));
}

// Pd in batch mode, or live (in real time, without audio), with the library, in dir,
// opening patch there (under tool, such as valgrind, when given); its console goes to
// dir/pd.txt. Its exit status.
const char* const kValgrind = "valgrind -q --error-exitcode=99";

int run_pd(const std::string& dir, const std::string& patch, const std::string& tool = "",
           bool live = false)
{
    return run("cd " + dir + " && VINDRASOL_SEED=7 timeout 300 " + tool +
               " " PD_PROGRAM " -nogui -noaudio " + (live ? "" : "-batch ") +
               "-stderr -path " VINDRASOL_PD_DIR " -lib vindrasol -open " + patch +
               " >pd.txt 2>&1");
}

// One level of a patch: its boxes' texts, in Pd's terms, and its connections by the
// texts of the boxes they join (the two hosts may make boxes in another order); each
// box's place (in hostrun's, the place its patching_rect attribute gives, if any) and
// the connections by the boxes' numbers.
struct Level
{
    struct Place
    {
        bool given = false;
        int x = 0, y = 0;
    };
    std::vector<std::string> boxes;
    std::vector<std::unique_ptr<Level>> subs; // per box, the subpatch or null
    std::vector<Place> places;
    std::vector<std::string> connections;
    std::vector<std::pair<int, int>> joined; // from, to
};

std::string trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    const std::size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> error_lines(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("error", 0) == 0)
            found.push_back(trim(line));
    return found;
}

// What Pd makes of a host box: the boxes stored patches use.
std::string in_pd(const std::string& text)
{
    if (text.rfind("message ", 0) == 0)
        return "msg " + text.substr(8);
    if (text == "toggle")
        return "tgl";
    if (text == "sink~")
        return "*~ 0";
    if (text.rfind("p ", 0) == 0)
        return "pd " + text.substr(2);
    if (text == "inlet" || text == "outlet")
        return text + " or " + text + "~";
    return text;
}

std::string joined(const Level& level, int from, int outlet, int to, int inlet)
{
    std::ostringstream s;
    s << level.boxes.at(static_cast<std::size_t>(from)) << " " << outlet << " -> "
      << level.boxes.at(static_cast<std::size_t>(to)) << " " << inlet;
    return s.str();
}

// hostrun --print-patch: "box N: TEXT" and "connect A O B I [H]" lines, a subpatcher's
// indented under its box's "patcher" line. skip: a box of the top level left out.
std::unique_ptr<Level> host_level(std::istringstream& lines, std::size_t indent,
                                  const std::string& skip)
{
    auto level = std::make_unique<Level>();
    std::vector<int> index; // host box number -> place in level, -1 when left out
    std::vector<std::vector<int>> cords;
    std::streampos mark = lines.tellg();
    for (std::string line; std::getline(lines, line); mark = lines.tellg())
    {
        const std::size_t depth = line.find_first_not_of(' ');
        if (depth == std::string::npos)
            continue;
        if (depth < indent)
        {
            lines.seekg(mark);
            break;
        }
        const std::string body = line.substr(depth);
        if (depth == indent && body.rfind("box ", 0) == 0)
        {
            const std::string text = trim(body.substr(body.find(':') + 1));
            if (!skip.empty() && text.rfind(skip, 0) == 0)
                index.push_back(-1);
            else
            {
                index.push_back(static_cast<int>(level->boxes.size()));
                level->boxes.push_back(in_pd(text));
                level->subs.emplace_back();
                level->places.emplace_back();
            }
        }
        else if (depth == indent + 2 && body.rfind("@patching_rect ", 0) == 0 && !index.empty() &&
                 index.back() >= 0)
        {
            Level::Place& p = level->places.back();
            std::istringstream(body.substr(15)) >> p.x >> p.y;
            p.given = true;
        }
        else if (depth == indent && body.rfind("connect ", 0) == 0)
        {
            std::istringstream w(body.substr(8));
            int a, o, b, i;
            w >> a >> o >> b >> i;
            cords.push_back({a, o, b, i});
        }
        else if (body == "patcher" && depth == indent + 2 && !level->subs.empty())
            level->subs.back() = host_level(lines, indent + 4, "");
    }
    for (const auto& c : cords)
        level->connections.push_back(joined(*level, index[static_cast<std::size_t>(c[0])], c[1],
                                            index[static_cast<std::size_t>(c[2])], c[3]));
    std::sort(level->connections.begin(), level->connections.end());
    return level;
}

// A Pd file: "#X obj/msg X Y TEXT", a "#N canvas" up to its "#X restore X Y TEXT",
// "#X connect A O B I".
std::unique_ptr<Level> pd_level(std::istringstream& lines)
{
    auto level = std::make_unique<Level>();
    std::vector<std::vector<int>> cords;
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == ';')
            line.pop_back();
        std::istringstream w(line);
        std::string kind, what;
        w >> kind >> what;
        Level::Place place;
        auto text_after_place = [&]
        {
            w >> place.x >> place.y;
            place.given = true;
            std::string rest;
            std::getline(w, rest);
            return trim(rest);
        };
        if (kind == "#N" && what == "canvas")
        {
            auto sub = pd_level(lines);
            level->subs.push_back(std::move(sub));
            // the sub's own "#X restore" line ended it and named its box
            level->boxes.push_back(level->subs.back()->boxes.back());
            level->subs.back()->boxes.pop_back();
            level->places.push_back(level->subs.back()->places.back());
            level->subs.back()->places.pop_back();
        }
        else if (kind == "#X" && what == "restore")
        {
            level->boxes.push_back(text_after_place());
            level->places.push_back(place);
            break;
        }
        else if (kind == "#X" && (what == "obj" || what == "msg"))
        {
            std::string text = text_after_place();
            if (what == "msg")
                text = "msg " + text;
            else if (text.rfind("tgl ", 0) == 0)
                text = "tgl";
            else if (text == "inlet" || text == "inlet~" || text == "outlet" || text == "outlet~")
                text = (text[0] == 'i' ? "inlet or inlet~" : "outlet or outlet~");
            level->boxes.push_back(text);
            level->subs.emplace_back();
            level->places.push_back(place);
        }
        else if (kind == "#X" && what == "connect")
        {
            int a, o, b, i;
            w >> a >> o >> b >> i;
            cords.push_back({a, o, b, i});
        }
    }
    for (const auto& c : cords)
    {
        level->connections.push_back(joined(*level, c[0], c[1], c[2], c[3]));
        level->joined.emplace_back(c[0], c[2]);
    }
    std::sort(level->connections.begin(), level->connections.end());
    return level;
}

// The same boxes and connections; a box the stored patch places stands there, and
// every box that is not placed stands below the boxes that feed it.
void expect_same(const Level& host, const Level& pd, const std::string& where)
{
    SCOPED_TRACE(where);
    std::vector<std::string> a = host.boxes, b = pd.boxes;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(host.connections, pd.connections);
    auto pd_place = [&](std::size_t i)
    {
        const auto at = std::find(pd.boxes.begin(), pd.boxes.end(), host.boxes[i]);
        return at == pd.boxes.end() ? Level::Place{} : pd.places[at - pd.boxes.begin()];
    };
    bool any_placed = false;
    for (std::size_t i = 0; i < host.boxes.size(); ++i)
        if (host.places[i].given)
        {
            any_placed = true;
            EXPECT_EQ(pd_place(i).x, host.places[i].x) << host.boxes[i];
            EXPECT_EQ(pd_place(i).y, host.places[i].y) << host.boxes[i];
        }
    for (const auto& [from, to] : pd.joined)
    {
        if (any_placed)
            break;
        EXPECT_LT(pd.places[static_cast<std::size_t>(from)].y,
                  pd.places[static_cast<std::size_t>(to)].y)
            << pd.boxes[static_cast<std::size_t>(from)] << " -> "
            << pd.boxes[static_cast<std::size_t>(to)];
    }
    for (std::size_t i = 0; i < host.boxes.size(); ++i)
    {
        if (!host.subs[i])
            continue;
        const auto at = std::find(pd.boxes.begin(), pd.boxes.end(), host.boxes[i]);
        ASSERT_NE(at, pd.boxes.end());
        const auto& sub = pd.subs[static_cast<std::size_t>(at - pd.boxes.begin())];
        ASSERT_TRUE(sub) << host.boxes[i] << " is no subpatch in Pd";
        expect_same(*host.subs[i], *sub, host.boxes[i]);
    }
}

double rms(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return -1;
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

struct Stored
{
    const char* name;  // the object's name in the demo patch
    const char* heard; // the box whose outlet 0 the test listens to
    // Pd plays live, not in batch mode, and under valgrind, which sees every read of
    // freed memory and is slow enough that each tick builds one piece.
    bool live;
};

class PdTolvexbox : public ::testing::TestWithParam<Stored>
{
};

// The arguments of the demo store's object of that name, this build's keys in them;
// empty when the plug-in carries no demo store.
std::string demo_arguments(const std::string& name)
{
    const std::string demo = slurp(TOLVEXBOX_DEMO_PATCH);
    const std::string prefix = "object " + name + " tolvexbox ";
    const std::size_t at = demo.find(prefix);
    if (at == std::string::npos)
        return "";
    return demo.substr(at + prefix.size(), demo.find('\n', at) - at - prefix.size());
}

// The top level of the stored patch as hostrun builds it, in Pd's terms.
std::unique_ptr<Level> built_by_hostrun(const std::string& arguments, const std::string& dir)
{
    std::ofstream(dir + "/stored.patch") << "object stored tolvexbox " << arguments << "\n";
    EXPECT_EQ(run(std::string(HOSTRUN) + " " + dir + "/stored.patch --print-patch -t 0.1 >" + dir +
                  "/host.txt 2>&1"),
              0)
        << slurp(dir + "/host.txt");
    std::istringstream host_lines(slurp(dir + "/host.txt"));
    // the print's first level lines, after the loading lines
    for (std::string line; std::getline(host_lines, line) && line != "patcher";)
        ;
    return host_level(host_lines, 2, "tolvexbox ");
}

TEST_P(PdTolvexbox, BuildsTheStoredPatchAsPdBoxesThatSound)
{
    const Stored stored = GetParam();
    const std::string arguments = demo_arguments(stored.name);
    if (arguments.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";

    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    const auto host = built_by_hostrun(arguments, dir);
    ASSERT_FALSE(host->boxes.empty()) << slurp(dir + "/host.txt");

    // In Pd: the canvas saved (live, once it is built), then a throw~ added to it that
    // takes the heard box's outlet 0 to a file for two seconds.
    const auto heard = std::find(host->boxes.begin(), host->boxes.end(), stored.heard);
    ASSERT_NE(heard, host->boxes.end());
    std::ostringstream patch;
    patch << "#N canvas 0 0 400 300 12;\n"
          << "#X obj 10 10 tolvexbox " << arguments << ";\n"
          << "#X obj 10 40 loadbang;\n"
          << "#X msg 10 70 \\; pd-tolvexbox-1 savetofile saved.pd " << dir
          << " \\; pd-tolvexbox-1 obj 400 20 throw~ stored \\; pd dsp 1;\n"
          << "#X obj 10 100 catch~ stored;\n"
          << pdtest::capture_box(1, 2 * 44100, 10, 130) << "#X msg 10 160 "
          << pdtest::capture_start() << ";\n"
          << "#X obj 10 190 delay 2000;\n"
          << "#X msg 10 220 " << pdtest::capture_write_and_quit(dir + "/heard.wav", 1) << ";\n"
          << "#X obj 10 250 t b b b b;\n"
          << "#X msg 200 100 \\; pd-tolvexbox-1 connect INDEX 0 " << host->boxes.size() << " 0;\n"
          << "#X connect 8 3 2 0;\n#X connect 8 2 9 0;\n#X connect 8 1 5 0;\n"
          << "#X connect 8 0 6 0;\n#X connect 3 0 4 0;\n#X connect 6 0 7 0;\n";
    // Live, it is built while signals run.
    if (stored.live)
        patch << "#X obj 200 130 delay 500;\n#X msg 200 160 \\; pd dsp 1;\n"
              << "#X connect 1 0 10 0;\n#X connect 10 0 8 0;\n#X connect 1 0 11 0;\n";
    else
        patch << "#X connect 1 0 8 0;\n";
    std::string text = patch.str();
    // The top level's boxes are made in the host's order (only a subpatch's inlets and
    // outlets wait for their first connection).
    text.replace(text.find("INDEX"), 5, std::to_string(heard - host->boxes.begin()));
    std::ofstream(dir + "/test.pd") << text;
    ASSERT_EQ(run_pd(dir, "test.pd", stored.live ? kValgrind : "", stored.live), 0)
        << slurp(dir + "/pd.txt");
    const std::string log = slurp(dir + "/pd.txt");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("=="), std::string::npos) << log; // valgrind's lines
    EXPECT_EQ(log.find("couldn't create"), std::string::npos) << log;

    std::istringstream saved(slurp(dir + "/saved.pd"));
    std::string first;
    std::getline(saved, first); // the canvas's own "#N canvas" line
    ASSERT_EQ(first.rfind("#N canvas", 0), 0u) << first;
    const auto pd = pd_level(saved);
    expect_same(*host, *pd, stored.name);

    EXPECT_GT(rms(dir + "/heard.wav"), 1e-3) << "the stored patch is silent in Pd";
}

INSTANTIATE_TEST_SUITE_P(DemoStore, PdTolvexbox,
                         ::testing::Values(Stored{"tampura", "vd~", false},
                                           Stored{"shruti", "pd shruti", false},
                                           Stored{"tampura", "vd~", true},
                                           Stored{"shruti", "pd shruti", true}),
                         [](const ::testing::TestParamInfo<Stored>& info) {
                             return std::string(info.param.name) + (info.param.live ? "_live" : "");
                         });

// Each tolvexbox that builds has a canvas of its own, named by a number in the order
// they were made; one that builds nothing takes none.
TEST(PdTolvexboxCanvas, EachBuiltPatchHasACanvasOfItsOwnName)
{
    const std::string tampura = demo_arguments("tampura"), shruti = demo_arguments("shruti");
    if (tampura.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    std::ofstream(dir + "/two.pd")
        << "#N canvas 0 0 400 300 12;\n#X obj 10 10 tolvexbox " << tampura
        << ";\n#X obj 10 40 tolvexbox;\n#X obj 10 70 tolvexbox " << shruti
        << ";\n#X obj 10 100 loadbang;\n#X msg 10 130 \\; pd-tolvexbox-1 savetofile 1.pd " << dir
        << " \\; pd-tolvexbox-2 savetofile 2.pd " << dir
        << " \\; pd-tolvexbox-3 vis 1 \\; pd quit;\n#X connect 3 0 4 0;\n";
    ASSERT_EQ(run_pd(dir, "two.pd"), 0) << slurp(dir + "/pd.txt");
    const std::string first = slurp(dir + "/1.pd"), second = slurp(dir + "/2.pd");
    EXPECT_NE(first.find(" vd~;"), std::string::npos) << first;
    EXPECT_EQ(first.find("pd shruti"), std::string::npos) << first;
    EXPECT_NE(second.find("pd shruti"), std::string::npos) << second;
    EXPECT_EQ(second.find(" vd~;"), std::string::npos) << second;
    EXPECT_EQ(error_lines(slurp(dir + "/pd.txt")),
              std::vector<std::string>{"error: pd-tolvexbox-3: no such object"});
}

// Its console lines name it and are errors on its box, which Find Last Error finds.
TEST(PdTolvexboxConsole, ItsLinesAreErrorsFoundOnItsBox)
{
    const std::string tampura = demo_arguments("tampura");
    if (tampura.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";
    // The demo's key with a name the store lacks ("nothing", in letter pairs).
    const std::string key = tampura.substr(tampura.rfind(' ') + 1);
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    std::ofstream(dir + "/absent.pd")
        << "#N canvas 0 0 400 300 12;\n#X obj 10 10 loadbang;\n"
           "#X msg 10 40 \\; pd-absent.pd obj 10 100 tolvexbox stored GOGPHEGIGJGOGH "
        << key << " \\; pd finderror \\; pd quit;\n#X connect 0 0 1 0;\n";
    ASSERT_EQ(run_pd(dir, "absent.pd"), 0) << slurp(dir + "/pd.txt");
    const std::string log = slurp(dir + "/pd.txt");
    EXPECT_EQ(error_lines(log), std::vector<std::string>{"error: tolvexbox: not found"}) << log;
    // Find Last Error finds its box.
    EXPECT_NE(log.find("last trackable error:\ntolvexbox: not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("couldn't find"), std::string::npos) << log;
}

// A patch that sends each step's messages (a message box's text), waits[i] ms of
// signal processing (30 without waits) after step i, the first when it opens; the last
// should quit. Its box 0 is an empty subpatch "sub" for the steps to fill.
std::string steps_patch(const std::vector<std::string>& steps, const std::vector<int>& waits = {})
{
    std::ostringstream patch, links;
    patch << "#N canvas 0 50 600 400 12;\n#N canvas 0 0 400 300 sub 0;\n"
          << "#X restore 20 20 pd sub;\n#X obj 20 60 loadbang;\n";
    int from = 1; // what starts the next step
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const int message = 2 + 2 * static_cast<int>(i), wait = message + 1;
        patch << "#X msg 20 " << 90 + 30 * i << " " << steps[i] << ";\n#X obj 400 " << 90 + 30 * i
              << " delay " << (i < waits.size() ? waits[i] : 30) << ";\n";
        links << "#X connect " << from << " 0 " << message << " 0;\n#X connect " << from << " 0 "
              << wait << " 0;\n";
        from = wait;
    }
    return patch.str() + links.str();
}

// Pd's log of a run of patch in dir under valgrind, which must end well and see no bad
// read (its own lines begin with ==).
std::string run_under_valgrind(const std::string& dir, const std::string& patch, bool live)
{
    const int status = run_pd(dir, patch, kValgrind, live);
    const std::string log = slurp(dir + "/pd.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("=="), std::string::npos) << log;
    return log;
}

struct Going
{
    const char* name;
    // Pd's error lines.
    std::vector<std::string> errors;
    // The steps, with ARGS for the demo tampura's arguments and NEWk for the index of
    // the k-th box added to its canvas, after those its stored patch builds.
    std::vector<std::string> steps;
};

void PrintTo(const Going& g, std::ostream* os)
{
    *os << g.name;
}

class PdTolvexboxGoes : public ::testing::TestWithParam<Going>
{
};

// However a tolvexbox goes, with signal processing on, the stored patch it built and
// its canvas go with it and nothing reads freed memory (valgrind sees every read).
TEST_P(PdTolvexboxGoes, WithWhatItBuiltAndReadsNoFreedMemory)
{
    const std::string arguments = demo_arguments("tampura");
    if (arguments.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    const std::size_t built = built_by_hostrun(arguments, dir)->boxes.size();
    std::vector<std::string> steps = GetParam().steps;
    for (std::string& step : steps)
    {
        for (std::size_t at; (at = step.find("ARGS")) != std::string::npos;)
            step.replace(at, 4, arguments);
        for (std::size_t at; (at = step.find("NEW")) != std::string::npos;)
            step.replace(at, 4,
                         std::to_string(built + static_cast<std::size_t>(step[at + 3] - '0')));
    }
    std::ofstream(dir + "/goes.pd") << steps_patch(steps);
    const std::string log = run_under_valgrind(dir, "goes.pd", false);
    EXPECT_EQ(error_lines(log), GetParam().errors) << log;
}

const char* const kDsp = "\\; pd dsp 1";
const char* const kQuit = "\\; pd quit";

INSTANTIATE_TEST_SUITE_P(
    Freeing, PdTolvexboxGoes,
    ::testing::Values(
        // A subpatch holding an rk~ made before a tolvexbox, cleared four times; each
        // rk~ says it plays nothing. The canvas has gone with the tolvexbox: a message
        // to it finds no canvas.
        Going{"cleared",
              {"error: rk~: outlets 0 and 1 are not connected: it plays nothing",
               "error: rk~: outlets 0 and 1 are not connected: it plays nothing",
               "error: rk~: outlets 0 and 1 are not connected: it plays nothing",
               "error: rk~: outlets 0 and 1 are not connected: it plays nothing",
               "error: pd-tolvexbox-4: no such object"},
              {kDsp, "\\; pd-sub obj 10 10 rk~ \\; pd-sub obj 10 40 tolvexbox ARGS",
               "\\; pd-sub clear", "\\; pd-sub obj 10 10 rk~ \\; pd-sub obj 10 40 tolvexbox ARGS",
               "\\; pd-sub clear", "\\; pd-sub obj 10 10 rk~ \\; pd-sub obj 10 40 tolvexbox ARGS",
               "\\; pd-sub clear", "\\; pd-sub obj 10 10 rk~ \\; pd-sub obj 10 40 tolvexbox ARGS",
               "\\; pd-sub clear \\; pd-tolvexbox-4 vis 1", kQuit}},
        // Its help patch opened and closed.
        Going{"closed",
              {},
              {kDsp, "\\; pd open tolvexbox-help.pd " VINDRASOL_PD_DIR,
               "\\; pd-tolvexbox-help.pd menuclose 1", kQuit}},
        // Deleted, cut, undone, redone, duplicated, copied and pasted as in its window
        // (open: Pd undoes only there); each step makes or frees a tolvexbox.
        Going{"edited",
              {},
              {kDsp, "\\; pd-sub obj 10 40 tolvexbox ARGS \\; pd-sub vis 1 \\; pd-sub editmode 1",
               "\\; pd-sub selectall \\; pd-sub key 1 8 0", "\\; pd-sub undo", "\\; pd-sub cut",
               "\\; pd-sub undo", "\\; pd-sub redo", "\\; pd-sub undo", "\\; pd-sub duplicate",
               "\\; pd-sub copy \\; pd-sub paste", "\\; pd-sub undo", "\\; pd-sub undo",
               "\\; pd-sub clear", kQuit}},
        // Signal inlets and outlets placed on its canvas, which has no box to take
        // their signals from or to, then a block~ of another size there.
        Going{"ported",
              {},
              {kDsp, "\\; pd-sub obj 10 40 tolvexbox ARGS",
               "\\; pd-tolvexbox-1 obj 300 10 inlet~ \\; pd-tolvexbox-1 obj 300 40 *~ 0 \\; "
               "pd-tolvexbox-1 obj 400 10 osc~ 440 \\; pd-tolvexbox-1 obj 400 40 outlet~ \\; "
               "pd-tolvexbox-1 obj 500 10 outlet~",
               "\\; pd-tolvexbox-1 connect NEW0 0 NEW1 0 \\; pd-tolvexbox-1 connect NEW2 0 NEW3 0",
               "\\; pd-tolvexbox-1 obj 500 40 block~ 256", "\\; pd-sub clear", kQuit}}),
    [](const ::testing::TestParamInfo<Going>& info) { return std::string(info.param.name); });

// Live and under valgrind, which makes each tick build one piece: a tolvexbox cleared
// at any moment of its reading or its build goes with what it built so far.
TEST(PdTolvexboxLive, ClearedAtAnyMomentOfItsBuildItGoesWithWhatItBuilt)
{
    const std::string arguments = demo_arguments("tampura");
    if (arguments.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    std::vector<std::string> steps{kDsp};
    std::vector<int> waits{30};
    for (int ms = 0; ms <= 100; ms += 5)
    {
        steps.push_back("\\; pd-sub obj 10 40 tolvexbox " + arguments);
        waits.push_back(ms);
        steps.push_back("\\; pd-sub clear");
        waits.push_back(5);
    }
    steps.push_back(kQuit);
    std::ofstream(dir + "/cleared.pd") << steps_patch(steps, waits);
    const std::string log = run_under_valgrind(dir, "cleared.pd", true);
    EXPECT_EQ(error_lines(log), std::vector<std::string>{}) << log;
}

// Live and under valgrind: a canvas being built is no one's to edit yet, so a message
// to it meanwhile finds no canvas (it would free the boxes the build goes on with);
// once built it takes them.
TEST(PdTolvexboxLive, ItsCanvasTakesMessagesOnceBuilt)
{
    const std::string arguments = demo_arguments("tampura");
    if (arguments.empty())
        GTEST_SKIP() << "the plug-in carries no demo store";
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    std::vector<std::string> steps{kDsp, "\\; pd-sub obj 10 40 tolvexbox " + arguments};
    std::vector<int> waits{30, 0};
    const std::size_t during = 30;
    for (std::size_t i = 0; i < during; ++i)
    {
        steps.push_back("\\; pd-tolvexbox-1 clear");
        waits.push_back(i + 1 < during ? 2 : 3000); // the last, long after the build
    }
    steps.push_back("\\; pd-tolvexbox-1 clear \\; pd-sub clear");
    steps.push_back(kQuit);
    std::ofstream(dir + "/edited.pd") << steps_patch(steps, waits);
    const std::string log = run_under_valgrind(dir, "edited.pd", true);
    // Some messages came while it was built, and the last reached it.
    const std::vector<std::string> errors = error_lines(log);
    EXPECT_GT(errors.size(), 0u) << log;
    EXPECT_LE(errors.size(), during) << log;
    for (const std::string& line : errors)
        EXPECT_EQ(line, "error: pd-tolvexbox-1: no such object") << log;
}

} // namespace
