// [boxprobe]: "write FILE [NAME...]" writes the rectangle Pd gives every box of every
// window and its subpatches, and of each canvas bound to a NAME (pd-tolvexbox-1: the
// canvases tolvexbox builds are no window's subpatch), as Pd itself measures it
// (gobj_getrect), for the layout test:
//   canvas ID PARENT X1 Y1 X2 Y2 NAME     its window's corners on the screen
//   box ID INDEX X1 Y1 X2 Y2 TEXT         a box of canvas ID, numbered from 0
// A canvas whose window never opened has measured no text yet: its editor is made
// first, as opening the window would. A [cnv] is given the rectangle it draws (Pd
// selects it by a small square at its corner).
#include <cstdio>
#include <cstring>

#include <m_pd.h>

#include <g_canvas.h>

#include <g_all_guis.h>

namespace
{

t_class* probe_class;

struct Probe
{
    t_object ob;
};

void write_canvas(std::FILE* out, t_canvas* canvas, int parent, int& next_id)
{
    const int id = next_id++;
    std::fprintf(out, "canvas %d %d %d %d %d %d %s\n", id, parent, canvas->gl_screenx1,
                 canvas->gl_screeny1, canvas->gl_screenx2, canvas->gl_screeny2,
                 canvas->gl_name != nullptr ? canvas->gl_name->s_name : "-");
    canvas_create_editor(canvas);
    int index = 0;
    for (t_gobj* g = canvas->gl_list; g != nullptr; g = g->g_next, ++index)
    {
        t_object* ob = pd_checkobject(&g->g_pd);
        if (ob == nullptr)
            continue;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        gobj_getrect(g, canvas, &x1, &y1, &x2, &y2);
        if (std::strcmp(class_getname(pd_class(&g->g_pd)), "cnv") == 0)
        {
            const auto* panel = reinterpret_cast<t_my_canvas*>(g);
            x2 = x1 + panel->x_vis_w;
            y2 = y1 + panel->x_vis_h;
        }
        char* text = nullptr;
        int length = 0;
        binbuf_gettext(ob->te_binbuf, &text, &length);
        for (int i = 0; i < length; ++i)
            if (text[i] == '\n')
                text[i] = ' ';
        std::fprintf(out, "box %d %d %d %d %d %d %.*s\n", id, index, x1, y1, x2, y2, length, text);
        freebytes(text, static_cast<size_t>(length));
    }
    for (t_gobj* g = canvas->gl_list; g != nullptr; g = g->g_next)
        if (pd_class(&g->g_pd) == canvas_class)
            write_canvas(out, reinterpret_cast<t_canvas*>(g), id, next_id);
}

void probe_write(Probe* x, t_symbol*, int argc, t_atom* argv)
{
    const char* path = atom_getsymbolarg(0, argc, argv)->s_name;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr)
    {
        pd_error(x, "boxprobe: cannot write %s", path);
        return;
    }
    int next_id = 0;
    for (t_canvas* c = pd_getcanvaslist(); c != nullptr; c = c->gl_next)
        write_canvas(out, c, -1, next_id);
    for (int i = 1; i < argc; ++i)
        if (void* bound = pd_findbyclass(atom_getsymbolarg(i, argc, argv), canvas_class))
            write_canvas(out, static_cast<t_canvas*>(bound), -1, next_id);
    std::fclose(out);
}

void* probe_new()
{
    return pd_new(probe_class);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void boxprobe_setup(void)
{
    probe_class = class_new(gensym("boxprobe"), reinterpret_cast<t_newmethod>(probe_new), nullptr,
                            sizeof(Probe), CLASS_DEFAULT, A_NULL);
    class_addmethod(probe_class, reinterpret_cast<t_method>(probe_write), gensym("write"), A_GIMME,
                    A_NULL);
}
