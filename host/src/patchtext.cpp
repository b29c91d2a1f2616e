// A patcher as text: its attributes, its boxes with their attributes, values and
// subpatchers, and the connections between its boxes.
#include <algorithm>

#include "internal.h"

using namespace host_internal;

namespace
{

// An object's outlet that connections start from, or an object they arrive at, and
// the box and its outlet or inlet that show it (an inlet of -1: the connection's own).
struct End
{
    t_object* object;
    int outlet;
    int box;
    int box_port;
};

// "WORD VALUES...", or WORD alone when the values read as nothing.
std::string line_of(const std::string& word, const std::vector<t_atom>& values)
{
    const std::string shown = host::atoms_text(values);
    return word + (shown.empty() ? "" : " " + shown) + "\n";
}

void attribute_lines(t_object* x, const std::string& indent, std::string& text)
{
    std::vector<std::pair<std::string, std::vector<t_atom>>> list;
    for (const auto& a : data(x)->attributes)
        list.emplace_back(a.first->s_name, a.second);
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& a : list)
        text += indent + line_of("@" + a.first, a.second);
}

// Where the connections of a patcher's boxes start and arrive: a subpatcher box shows
// those of its outlet and inlet objects as its own.
void ends_of(t_object* patcher, std::vector<End>& starts, std::vector<End>& arrivals)
{
    const auto& boxes = data(patcher)->boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const int box = static_cast<int>(i);
        t_object* x = behind(boxes[i]);
        if (is_patcher(x))
        {
            for (int k = 0; k < port_count(x, true); ++k)
                starts.push_back(End{port(x, true, k), 0, box, k});
            for (int k = 0; k < port_count(x, false); ++k)
                arrivals.push_back(End{port(x, false, k), 0, box, k});
            continue;
        }
        for (std::size_t k = 0; k < data(x)->outlets.size(); ++k)
            starts.push_back(End{x, static_cast<int>(k), box, static_cast<int>(k)});
        arrivals.push_back(End{x, 0, box, -1});
    }
}

void patcher_lines(t_object* patcher, const std::string& indent, std::string& text)
{
    text += indent + "patcher\n";
    const std::string inner = indent + "  ";
    attribute_lines(patcher, inner, text);
    const auto& boxes = data(patcher)->boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        t_host_data* b = data(boxes[i]);
        text += inner + "box " + std::to_string(i) + ": " + b->box_text +
                (b->box_object ? "" : " (no object)") + "\n";
        attribute_lines(boxes[i], inner + "  ", text);
        if (b->has_value)
            text += inner + "  " + line_of("value", b->value);
        if (is_patcher(b->box_object))
            patcher_lines(b->box_object, inner + "  ", text);
    }
    std::vector<End> starts, arrivals;
    ends_of(patcher, starts, arrivals);
    for (const End& s : starts)
        for (const Connection& c :
             data(s.object)->outlets[static_cast<std::size_t>(s.outlet)]->connections)
            for (const End& a : arrivals)
                if (a.object == c.to)
                {
                    const int inlet = a.box_port < 0 ? c.inlet : a.box_port;
                    text += inner + "connect " + std::to_string(s.box) + " " +
                            std::to_string(s.box_port) + " " + std::to_string(a.box) + " " +
                            std::to_string(inlet) +
                            (c.hidden ? " " + std::to_string(c.hidden) : "") + "\n";
                }
}

} // namespace

namespace host
{

std::string patcher_text(t_object* patcher)
{
    std::string text;
    std::lock_guard<std::recursive_mutex> lock(table_mutex());
    if (is_patcher(patcher))
        patcher_lines(patcher, "", text);
    return text;
}

} // namespace host
