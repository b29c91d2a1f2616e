// Pd's side of the host's patcher operations, for the patch tolvexbox builds.
//
// The host's patcher asks for each box by its text; here it becomes a Pd box of the
// same meaning: a message box, a number box, a toggle, a subpatch ("pd NAME"), Pd's
// inlet~/outlet~ or inlet/outlet, `*~ 0` for the host's sink~, and any other text an
// object box (the plug-ins are this library's own objects). Connections are Pd's
// cords, stored values go to the Pd box (a toggle and a number box set and send, a
// message box takes the value as its contents). A live host builds a patch over
// several turns of its scheduler, while Pd's signals go on: its signal cords, each of
// which would rebuild Pd's signal chain, wait for its end, when it is finished.
//
// What a Pd canvas has no place for stays with the host's box, which keeps its text,
// its attributes (`varname`, by which stored values find their boxes, and the rest)
// and its value: Pd draws every cord, so a cord stored as hidden is an ordinary one,
// and Pd's number box keeps a fraction where the host's `number` box drops it.
//
// A subpatch's inlet or outlet is made when its first connection inside shows what it
// carries: an inlet leading to a signal inlet, or an outlet fed by a signal outlet, is
// Pd's signal one. Pd orders a subpatch's inlets and outlets by their place from left
// to right, so while the patch is built each box stands right of the one made before
// it; once it is all built, every box takes its place (Layout.h): the one the stored
// patch gives it, or else one in rows that read from top to bottom.
#include "PdPatcher.h"
#include "Layout.h"
#include "PdValues.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <g_canvas.h>
extern "C" // m_imp.h declares its functions without C linkage for C++
{
#include <m_imp.h>
}

// Pd's own signals, as clone~ makes them for the canvases it holds; the class of a box
// whose object could not be made.
extern "C"
{
    extern t_class* text_class;
#if PD_MAJOR_VERSION == 0 && PD_MINOR_VERSION < 54
    t_signal* signal_newfromcontext(int borrowed);
#else
    t_signal* signal_newfromcontext(int borrowed, int nchans);
#endif
    void signal_makereusable(t_signal* sig);
}

namespace pdpatcher
{

struct Box;

struct Level
{
    Level* top = this;          // the level of the object's own canvas
    t_canvas* owner = nullptr;  // the canvas of the object it belongs to
    std::string name;           // its canvas's, once made
    t_canvas* canvas = nullptr; // made with its first box
    std::vector<std::unique_ptr<Box>> boxes;
    std::vector<layout::Cord> cords; // between boxes, by their place in boxes
    // Made once the patch is built: every signal cord made while signals run
    // rebuilds Pd's whole signal chain.
    struct SignalCord
    {
        Box* from;
        int outlet;
        Box* to;
        int inlet;
    };
    std::vector<SignalCord> signal_cords;
    bool open_when_built = false; // clicked while built: a window could edit it
};

struct Box
{
    enum Kind
    {
        Object,
        Message,
        Number,
        Toggle,
        Subpatch,
        Inlet,
        Outlet
    } kind;
    Level* level;
    int index; // in level's boxes
    int x, y;
    bool placed = false; // where the stored patch puts it
    double place_x = 0.0, place_y = 0.0;
    t_gobj* gobj = nullptr; // null for an inlet or outlet not made yet
    std::unique_ptr<Level> sub;
};

namespace
{

// The top levels from their first box until their builder says that all is built: a
// live host builds one over several turns of its scheduler.
std::vector<Level*> building;
bool resuming = false;

void note_building(Level* level)
{
    if (std::find(building.begin(), building.end(), level->top) == building.end())
        building.push_back(level->top);
}

bool shows(const Level* level, const t_canvas* canvas)
{
    if (level->canvas == canvas)
        return true;
    for (const auto& box : level->boxes)
        if (box->sub && shows(box->sub.get(), canvas))
            return true;
    return false;
}

// A canvas being built is no one's to edit: a message to it (a clear, a box deleted)
// would free boxes its build goes on with. Its name, by which Pd binds pd-NAME, is
// taken back while it is built and given again once all is built, or before it goes.
void bind_name(t_canvas* canvas, bool bound)
{
    if (std::strcmp(canvas->gl_name->s_name, "Pd") == 0)
        return; // bound to nothing
    t_symbol* name = canvas_makebindsym(canvas->gl_name);
    if (bound)
        pd_bind(&canvas->gl_pd, name);
    else
        pd_unbind(&canvas->gl_pd, name);
}

void bind_names(Level* level)
{
    if (level->canvas != nullptr)
        bind_name(level->canvas, true);
    for (const auto& box : level->boxes)
        if (box->sub)
            bind_names(box->sub.get());
}

t_gobj* last_box(t_canvas* canvas)
{
    t_gobj* g = canvas->gl_list;
    while (g != nullptr && g->g_next != nullptr)
        g = g->g_next;
    return g;
}

// The words of a box text as Pd's atoms, after its place.
std::vector<t_atom> placed(int x, int y, const std::string& text)
{
    std::vector<t_atom> atoms(2);
    SETFLOAT(&atoms[0], x);
    SETFLOAT(&atoms[1], y);
    t_binbuf* b = binbuf_new();
    binbuf_text(b, text.c_str(), text.size());
    atoms.insert(atoms.end(), binbuf_getvec(b), binbuf_getvec(b) + binbuf_getnatom(b));
    binbuf_free(b);
    return atoms;
}

// Sends the canvas a message that makes one box; the box, or null.
t_gobj* make(t_canvas* canvas, const char* selector, std::vector<t_atom> atoms)
{
    t_gobj* before = last_box(canvas);
    pd_typedmess(&canvas->gl_pd, gensym(selector), static_cast<int>(atoms.size()), atoms.data());
    t_gobj* made = last_box(canvas);
    return made != before ? made : nullptr;
}

// A canvas as Pd reads one from a file: made current, then popped, unseen.
t_canvas* new_canvas(const char* name)
{
    t_atom a[6];
    SETFLOAT(&a[0], 0);
    SETFLOAT(&a[1], 50);
    SETFLOAT(&a[2], 720);
    SETFLOAT(&a[3], 640);
    SETSYMBOL(&a[4], gensym(name));
    SETFLOAT(&a[5], 0);
    return canvas_new(nullptr, nullptr, 6, a); // now the current canvas
}

// The level's canvas, made with its first box: one that builds nothing has none. It
// belongs to the object's canvas but is none of its boxes, and is named by a number
// of its own, so that a message to it (pd-tolvexbox-1) reaches it alone.
t_canvas* canvas_of(Level* level)
{
    if (level->canvas != nullptr)
        return level->canvas;
    static int made = 0;
    level->name += "-" + std::to_string(++made);
    canvas_setcurrent(level->owner);
    t_canvas* canvas = new_canvas(level->name.c_str());
    canvas->gl_owner = level->owner;
    // What saving the canvas names it by, as the box text of a subpatch.
    if (canvas->gl_obj.te_binbuf == nullptr)
        canvas->gl_obj.te_binbuf = binbuf_new();
    binbuf_clear(canvas->gl_obj.te_binbuf);
    binbuf_addv(canvas->gl_obj.te_binbuf, "ss", gensym("pd"), gensym(level->name.c_str()));
    // Made, as Pd ends reading a canvas, but not seen and not among owner's boxes.
    pd_popsym(&canvas->gl_pd);
    canvas->gl_loading = 0;
    canvas_unsetcurrent(level->owner);
    bind_name(canvas, false);
    level->canvas = canvas;
    return canvas;
}

// A signal of the current signal context: a vector of its own, or borrowed (one that
// its graph points at another's vector).
t_signal* new_signal(bool borrowed)
{
#if PD_MAJOR_VERSION == 0 && PD_MINOR_VERSION < 54
    return signal_newfromcontext(borrowed ? 1 : 0);
#else
    return signal_newfromcontext(borrowed ? 1 : 0, 1);
#endif
}

void make_port(Box* box, bool signal)
{
    if (box->gobj != nullptr)
        return;
    const char* name =
        box->kind == Box::Inlet ? (signal ? "inlet~" : "inlet") : (signal ? "outlet~" : "outlet");
    box->gobj = make(canvas_of(box->level), "obj", placed(box->x, box->y, name));
}

t_object* object_of(const Box* box)
{
    return box->gobj != nullptr ? pd_checkobject(&box->gobj->g_pd) : nullptr;
}

bool is_pending_port(const Box* box)
{
    return (box->kind == Box::Inlet || box->kind == Box::Outlet) && box->gobj == nullptr;
}

// The inlets and outlets of the level and its subpatches that no connection has shown
// to be signal or control yet, as control ones.
void make_ports(Level* level)
{
    for (auto& box : level->boxes)
    {
        if (is_pending_port(box.get()))
            make_port(box.get(), false);
        if (box->sub)
            make_ports(box->sub.get());
    }
}

// A Pd cord between two boxes of the level; whether Pd made it.
bool make_cord(Level* level, const Box* from, int outlet, const Box* to, int inlet)
{
    t_atom args[4];
    SETFLOAT(&args[0], canvas_getindex(level->canvas, from->gobj));
    SETFLOAT(&args[1], outlet);
    SETFLOAT(&args[2], canvas_getindex(level->canvas, to->gobj));
    SETFLOAT(&args[3], inlet);
    pd_typedmess(&level->canvas->gl_pd, gensym("connect"), 4, args);
    return canvas_isconnected(level->canvas, object_of(from), outlet, object_of(to), inlet) != 0;
}

// Whether Pd makes a cord to that inlet of b: one it has, or any of an object that
// could not be made, which Pd gives the inlets its cords ask for.
bool takes_cord(t_object* b, int inlet)
{
    return inlet >= 0 && (inlet < obj_ninlets(b) ||
                          (pd_class(&b->ob_pd) == text_class && b->te_type == T_OBJECT));
}

void* make_box(void* level_handle, const char* text)
{
    auto* level = static_cast<Level*>(level_handle);
    t_binbuf* words = binbuf_new();
    binbuf_text(words, text, std::strlen(text));
    const int n = binbuf_getnatom(words);
    const t_atom* w = binbuf_getvec(words);
    const std::string first = n > 0 && w[0].a_type == A_SYMBOL ? w[0].a_w.w_symbol->s_name : "";
    std::string rest;
    {
        const std::string all = text;
        const std::size_t start = all.find_first_not_of(" \t");
        const std::size_t space =
            start == std::string::npos ? std::string::npos : all.find_first_of(" \t", start);
        rest = space == std::string::npos ? "" : all.substr(space + 1);
    }
    t_symbol* name = n > 1 && w[1].a_type == A_SYMBOL ? w[1].a_w.w_symbol : nullptr;
    binbuf_free(words);

    note_building(level);
    auto box = std::make_unique<Box>();
    box->level = level;
    box->index = static_cast<int>(level->boxes.size());
    box->x = 20 + 12 * box->index;
    box->y = 20 + 26 * box->index;
    t_canvas* canvas = canvas_of(level);
    if (first == "message")
    {
        box->kind = Box::Message;
        box->gobj = make(canvas, "msg", placed(box->x, box->y, rest));
    }
    else if (first == "toggle")
    {
        box->kind = Box::Toggle;
        box->gobj = make(canvas, "obj", placed(box->x, box->y, "tgl"));
    }
    else if (first == "number" || first == "flonum")
    {
        box->kind = Box::Number;
        box->gobj = make(canvas, "floatatom", placed(box->x, box->y, "5 0 0 0 - - - 0"));
    }
    else if (first == "p" || first == "patcher")
    {
        box->kind = Box::Subpatch;
        canvas_setcurrent(canvas);
        t_canvas* sub = new_canvas(name != nullptr ? name->s_name : "");
        std::vector<t_atom> restore = placed(box->x, box->y, "pd");
        if (name != nullptr)
        {
            restore.emplace_back();
            SETSYMBOL(&restore.back(), name);
        }
        t_gobj* before = last_box(canvas);
        pd_typedmess(&sub->gl_pd, gensym("restore"), static_cast<int>(restore.size()),
                     restore.data());
        canvas_unsetcurrent(canvas);
        if (last_box(canvas) != before)
        {
            box->gobj = last_box(canvas);
            box->sub = std::make_unique<Level>();
            box->sub->top = level->top;
            box->sub->owner = canvas;
            box->sub->name = name != nullptr ? name->s_name : "";
            box->sub->canvas = sub;
            bind_name(sub, false); // as its restore named it
        }
    }
    else if (first == "inlet" || first == "outlet")
        box->kind = first == "inlet" ? Box::Inlet : Box::Outlet;
    else
    {
        box->kind = Box::Object;
        box->gobj = make(canvas, "obj", placed(box->x, box->y, first == "sink~" ? "*~ 0" : text));
    }
    if (box->gobj == nullptr && !is_pending_port(box.get()))
        return nullptr;
    level->boxes.push_back(std::move(box));
    return level->boxes.back().get();
}

void place(void* box_handle, double x, double y)
{
    auto* box = static_cast<Box*>(box_handle);
    box->placed = true;
    box->place_x = x;
    box->place_y = y;
}

void* subpatcher(void* box)
{
    return static_cast<Box*>(box)->sub.get();
}

bool connect(void* level_handle, void* from_handle, int outlet, void* to_handle, int inlet)
{
    auto* level = static_cast<Level*>(level_handle);
    auto* from = static_cast<Box*>(from_handle);
    auto* to = static_cast<Box*>(to_handle);
    for (Box* box : {from, to})
        if (box->kind == Box::Subpatch && box->sub)
            make_ports(box->sub.get());
    if (is_pending_port(from) && is_pending_port(to))
        make_port(from, false);
    if (is_pending_port(from))
        make_port(from, obj_issignalinlet(object_of(to), inlet) != 0);
    if (is_pending_port(to))
        make_port(to, obj_issignaloutlet(object_of(from), outlet) != 0);
    t_object* a = object_of(from);
    t_object* b = object_of(to);
    if (a == nullptr || b == nullptr)
        return false;
    if (!obj_issignaloutlet(a, outlet))
    {
        if (!make_cord(level, from, outlet, to, inlet))
            return false;
    }
    else if (takes_cord(b, inlet))
        level->signal_cords.push_back(Level::SignalCord{from, outlet, to, inlet});
    else
        return false;
    level->cords.push_back(layout::Cord{from->index, outlet, to->index, inlet});
    return true;
}

// The signal cords of the level and its subpatches.
void make_signal_cords(Level* level)
{
    for (const Level::SignalCord& c : level->signal_cords)
        make_cord(level, c.from, c.outlet, c.to, c.inlet);
    level->signal_cords.clear();
    for (auto& box : level->boxes)
        if (box->sub)
            make_signal_cords(box->sub.get());
}

bool set_value(void* box_handle, int argc, const bridge::Value* argv)
{
    auto* box = static_cast<Box*>(box_handle);
    if (box->gobj == nullptr)
        return false;
    std::vector<t_atom> atoms = pd_atoms(argc, argv);
    t_pd* pd = &box->gobj->g_pd;
    switch (box->kind)
    {
    case Box::Toggle:
    case Box::Number:
        if (argc < 1 || atoms[0].a_type != A_FLOAT)
            return false;
        pd_float(pd, atoms[0].a_w.w_float);
        return true;
    case Box::Message:
        pd_typedmess(pd, gensym("set"), argc, atoms.data());
        return true;
    default:
        return false;
    }
}

// The box as Pd will draw it: text boxes as wide as their text in the canvas's font
// (Pd measures them only once they are shown), a toggle as it says.
layout::Box measure(const Box& box, t_canvas* canvas)
{
    t_object* ob = object_of(&box);
    layout::Box b;
    b.role = box.kind == Box::Inlet    ? layout::Box::Inlet
             : box.kind == Box::Outlet ? layout::Box::Outlet
                                       : layout::Box::Plain;
    b.inlets = obj_ninlets(ob);
    b.outlets = obj_noutlets(ob);
    if (box.kind == Box::Toggle)
    {
        int x1, y1, x2, y2;
        gobj_getrect(box.gobj, canvas, &x1, &y1, &x2, &y2);
        b.width = x2 - x1;
        b.height = y2 - y1;
        return b;
    }
    int columns = ob->te_width;
    if (box.kind != Box::Number)
    {
        char* text = nullptr;
        int length = 0;
        binbuf_gettext(ob->te_binbuf, &text, &length);
        columns = 0;
        for (int i = 0; i < length; ++i)
            columns += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; // UTF-8
        freebytes(text, static_cast<std::size_t>(length));
    }
    const int height = glist_fontheight(canvas);
    b.width = std::max(columns, 3) * glist_fontwidth(canvas) + 4;
    if (box.kind == Box::Message)
        b.width += height / 4 + 1; // its flag
    b.height = height + 5;
    return b;
}

// Every box of the level and its subpatches in its place, and the canvas's window as
// large as what it shows, within a screen.
void arrange(Level* level)
{
    if (level->canvas == nullptr)
        return;
    std::vector<layout::Box> boxes;
    for (const auto& box : level->boxes)
    {
        layout::Box b = measure(*box, level->canvas);
        b.placed = box->placed;
        b.x = static_cast<int>(box->place_x);
        b.y = static_cast<int>(box->place_y);
        boxes.push_back(b);
    }
    layout::place(boxes, level->cords);
    int right = 0, bottom = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        t_object* ob = object_of(level->boxes[i].get());
        ob->te_xpix = static_cast<short>(std::clamp(boxes[i].x, -32000, 32000));
        ob->te_ypix = static_cast<short>(std::clamp(boxes[i].y, -32000, 32000));
        right = std::max(right, boxes[i].x + boxes[i].width);
        bottom = std::max(bottom, boxes[i].y + boxes[i].height);
        if (level->boxes[i]->sub)
            arrange(level->boxes[i]->sub.get());
    }
    canvas_resortinlets(level->canvas);
    canvas_resortoutlets(level->canvas);
    t_canvas* c = level->canvas;
    c->gl_screenx2 = c->gl_screenx1 + std::clamp(right + 40, 400, 1400);
    c->gl_screeny2 = c->gl_screeny1 + std::clamp(bottom + 40, 300, 900);
}

// Once its builder has made all it builds: its signal cords are made, the inlets and
// outlets of its subpatches that no connection has shown to be signal or control yet
// are made, as control ones, and every box takes its place, while signal processing
// waits, so that Pd's signal chain is rebuilt once.
void built(void* level_handle)
{
    Level* level = static_cast<Level*>(level_handle)->top;
    const auto at = std::find(building.begin(), building.end(), level);
    if (at == building.end())
        return; // it made no box
    building.erase(at);
    bind_names(level);
    const int dsp_was_on = canvas_suspend_dsp();
    make_signal_cords(level);
    make_ports(level);
    arrange(level);
    resuming = true;
    canvas_resume_dsp(dsp_was_on);
    resuming = false;
    if (level->open_when_built)
        canvas_vis(level->canvas, 1);
}

} // namespace

Level* new_level(const char* name)
{
    auto* level = new Level;
    level->owner = canvas_getcurrent();
    level->name = name;
    return level;
}

bool resuming_after_build()
{
    return resuming;
}

bool being_built(const t_canvas* canvas)
{
    for (const Level* level : building)
        if (shows(level, canvas))
            return true;
    return false;
}

void free_level(Level* level)
{
    if (level == nullptr)
        return;
    const auto at = std::find(building.begin(), building.end(), level);
    if (at != building.end())
    {
        building.erase(at);
        bind_names(level); // as Pd unbinds each canvas it frees
    }
    t_canvas* canvas = level->canvas;
    delete level; // the boxes' records only: Pd frees the boxes with the canvas
    if (canvas != nullptr)
        pd_free(&canvas->gl_pd);
}

void open(Level* level)
{
    if (level->canvas == nullptr)
        return;
    if (being_built(level->canvas))
        level->top->open_when_built = true;
    else
        canvas_vis(level->canvas, 1);
}

void dsp(Level* level)
{
    // The canvas has no box in a patch to take its inlet~ and outlet~ objects' signals
    // from or to, as a patch opened on its own has none: they get signals of their
    // own, silence in and nowhere out, as Pd's clone~ gives its copies.
    t_canvas* canvas = level->canvas;
    if (canvas == nullptr)
        return;
    const int in = obj_nsiginlets(&canvas->gl_obj);
    const int out = obj_nsigoutlets(&canvas->gl_obj);
    std::vector<t_signal*> io(static_cast<std::size_t>(in + out) + 1, nullptr);
    for (int k = 0; k < in + out; ++k)
    {
        t_signal* s = new_signal(k >= in);
        io[static_cast<std::size_t>(k)] = s;
        if (k < in)
        {
            s->s_refcount = 1; // held, as by the box a subpatch's inlet reads from
            dsp_add_zero(s->s_vec, s->s_n);
        }
    }
    mess1(&canvas->gl_pd, gensym("dsp"), io.data());
    for (int k = in; k < in + out; ++k)
        signal_makereusable(io[static_cast<std::size_t>(k)]);
}

const bridge::PatchView& view()
{
    static const bridge::PatchView v{make_box, subpatcher, connect, set_value, place, built};
    return v;
}

} // namespace pdpatcher
