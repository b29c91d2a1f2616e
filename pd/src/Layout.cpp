#include "Layout.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>

namespace layout
{
namespace
{

constexpr int kMargin = 20;      // from the canvas's top and left
constexpr int kGap = 20;         // between two boxes of a row
constexpr int kRowGap = 30;      // between two rows, at least
constexpr int kTallestGap = 150; // and at most, however slanted its cords
constexpr int kSlant = 5;        // a cord between two rows runs no flatter than 1 down in kSlant
constexpr int kIoWidth = 7;      // Pd's inlets and outlets
constexpr int kClear = 6;        // room kept between a cord and a box it passes
constexpr int kRounds = 8;       // of placing the rows again around the cords

using Indices = std::vector<int>;

int io_x(const Box& b, int k, int n)
{
    const int onset = n <= 1 ? 0 : (b.width - kIoWidth) * k / (n - 1);
    return b.x + onset + (kIoWidth - 1) / 2;
}

Rect rect(const Box& b)
{
    return Rect{b.x, b.y, b.x + b.width, b.y + b.height};
}

// The cord's ends: the bottom of the outlet, the top of the inlet.
void ends(const std::vector<Box>& boxes, const Cord& c, int& x1, int& y1, int& x2, int& y2)
{
    const Box& from = boxes[static_cast<std::size_t>(c.from)];
    const Box& to = boxes[static_cast<std::size_t>(c.to)];
    x1 = outlet_x(from, c.outlet);
    y1 = from.y + from.height;
    x2 = inlet_x(to, c.inlet);
    y2 = to.y;
}

// The x the cord covers between heights top and bottom, both widened by clear; false
// when it does not reach that far up or down.
bool span_at(const std::vector<Box>& boxes, const Cord& c, int top, int bottom, int clear, int& a,
             int& b)
{
    int x1, y1, x2, y2;
    ends(boxes, c, x1, y1, x2, y2);
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    top -= clear;
    bottom += clear;
    if (y2 < top || y1 > bottom)
        return false;
    auto x_at = [&](int y)
    {
        if (y2 == y1)
            return static_cast<double>(x1);
        const double t = std::clamp(static_cast<double>(y - y1) / (y2 - y1), 0.0, 1.0);
        return x1 + t * (x2 - x1);
    };
    const double xa = x_at(std::max(top, y1)), xb = x_at(std::min(bottom, y2));
    a = static_cast<int>(std::min(xa, xb)) - clear;
    b = static_cast<int>(std::max(xa, xb)) + clear + 1;
    return true;
}

bool crosses(const std::vector<Box>& boxes, const Cord& c, int k)
{
    if (k == c.from || k == c.to)
        return false;
    const Rect r = rect(boxes[static_cast<std::size_t>(k)]);
    int a, b;
    return span_at(boxes, c, r.y1, r.y2, 0, a, b) && a < r.x2 && b - 1 > r.x1;
}

// Layers: every box below the boxes that feed it, but for cords that close a loop.
std::vector<Indices> layers(const std::vector<Box>& boxes, const Indices& free,
                            const std::vector<Cord>& cords)
{
    const std::size_t n = boxes.size();
    std::vector<bool> is_free(n, false);
    for (int v : free)
        is_free[static_cast<std::size_t>(v)] = true;
    std::vector<Indices> out(n);
    for (const Cord& c : cords)
        if (c.from != c.to && is_free[static_cast<std::size_t>(c.from)] &&
            is_free[static_cast<std::size_t>(c.to)])
            out[static_cast<std::size_t>(c.from)].push_back(c.to);

    // A depth-first walk in the order made: a cord back to a box on the walk's path
    // closes a loop and is left out of the layering.
    std::vector<int> state(n, 0); // 0 unseen, 1 on the path, 2 done
    std::vector<Indices> forward(n);
    for (int start : free)
    {
        if (state[static_cast<std::size_t>(start)] != 0)
            continue;
        std::vector<std::pair<int, std::size_t>> stack{{start, 0}};
        state[static_cast<std::size_t>(start)] = 1;
        while (!stack.empty())
        {
            auto& [v, next] = stack.back();
            const Indices& to = out[static_cast<std::size_t>(v)];
            if (next == to.size())
            {
                state[static_cast<std::size_t>(v)] = 2;
                stack.pop_back();
                continue;
            }
            const int w = to[next++];
            if (state[static_cast<std::size_t>(w)] == 1)
                continue;
            forward[static_cast<std::size_t>(v)].push_back(w);
            if (state[static_cast<std::size_t>(w)] == 0)
            {
                state[static_cast<std::size_t>(w)] = 1;
                stack.emplace_back(w, 0);
            }
        }
    }

    // The longest way down from a box that nothing feeds.
    std::vector<int> waiting(n, 0), layer(n, 0);
    for (int v : free)
        for (int w : forward[static_cast<std::size_t>(v)])
            ++waiting[static_cast<std::size_t>(w)];
    Indices ready;
    for (int v : free)
        if (waiting[static_cast<std::size_t>(v)] == 0)
            ready.push_back(v);
    for (std::size_t i = 0; i < ready.size(); ++i)
    {
        const int v = ready[i];
        for (int w : forward[static_cast<std::size_t>(v)])
        {
            layer[static_cast<std::size_t>(w)] = std::max(layer[static_cast<std::size_t>(w)],
                                                          layer[static_cast<std::size_t>(v)] + 1);
            if (--waiting[static_cast<std::size_t>(w)] == 0)
                ready.push_back(w);
        }
    }
    int deepest = -1;
    for (int v : free)
        if (boxes[static_cast<std::size_t>(v)].role != Box::Outlet)
            deepest = std::max(deepest, layer[static_cast<std::size_t>(v)]);
    std::vector<Indices> list(static_cast<std::size_t>(deepest + 2));
    for (int v : free)
    {
        const Box::Role role = boxes[static_cast<std::size_t>(v)].role;
        const int l = role == Box::Inlet    ? 0
                      : role == Box::Outlet ? deepest + 1
                                            : layer[static_cast<std::size_t>(v)];
        list[static_cast<std::size_t>(l)].push_back(v);
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Indices& l) { return l.empty(); }),
               list.end());
    return list;
}

// Inlet boxes, and outlet boxes, take the places of their kind in a row in the order
// they were made.
void keep_ports_in_order(const std::vector<Box>& boxes, Indices& row)
{
    for (Box::Role role : {Box::Inlet, Box::Outlet})
    {
        Indices places, ports;
        for (std::size_t i = 0; i < row.size(); ++i)
            if (boxes[static_cast<std::size_t>(row[i])].role == role)
            {
                places.push_back(static_cast<int>(i));
                ports.push_back(row[i]);
            }
        std::sort(ports.begin(), ports.end());
        for (std::size_t i = 0; i < places.size(); ++i)
            row[static_cast<std::size_t>(places[i])] = ports[i];
    }
}

// Orders each layer by the mean place of what it is joined to in the layers above
// (then below), so that cords cross each other less.
void order(const std::vector<Box>& boxes, std::vector<Indices>& list,
           const std::vector<Cord>& cords)
{
    std::vector<double> place(boxes.size(), 0.0);
    std::vector<int> layer_of(boxes.size(), -1);
    auto number = [&]
    {
        for (std::size_t l = 0; l < list.size(); ++l)
            for (std::size_t i = 0; i < list[l].size(); ++i)
            {
                place[static_cast<std::size_t>(list[l][i])] = static_cast<double>(i);
                layer_of[static_cast<std::size_t>(list[l][i])] = static_cast<int>(l);
            }
    };
    number();
    for (int sweep = 0; sweep < 4; ++sweep)
    {
        const bool down = sweep % 2 == 0;
        for (std::size_t step = 1; step < list.size(); ++step)
        {
            const std::size_t l = down ? step : list.size() - 1 - step;
            std::vector<std::pair<double, int>> keyed;
            for (int v : list[l])
            {
                double sum = 0.0;
                int count = 0;
                for (const Cord& c : cords)
                {
                    const int other = c.to == v ? c.from : c.from == v ? c.to : -1;
                    if (other < 0 || layer_of[static_cast<std::size_t>(other)] < 0)
                        continue;
                    const int ol = layer_of[static_cast<std::size_t>(other)];
                    if (down ? ol < static_cast<int>(l) : ol > static_cast<int>(l))
                    {
                        sum += place[static_cast<std::size_t>(other)];
                        ++count;
                    }
                }
                keyed.emplace_back(count > 0 ? sum / count : place[static_cast<std::size_t>(v)], v);
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < keyed.size(); ++i)
                list[l][i] = keyed[i].second;
            keep_ports_in_order(boxes, list[l]);
            number();
        }
    }
}

int count_crossings(const std::vector<Box>& boxes, const std::vector<Cord>& cords)
{
    return static_cast<int>(cords_through_boxes(boxes, cords).size());
}

// Where a box of row r would stand to meet the cords from the rows above straight, or
// else those to the rows below; where it is when it meets none.
int wanted_x(const std::vector<Box>& boxes, const std::vector<Cord>& cords,
             const std::vector<int>& row_of, int v)
{
    const Box& b = boxes[static_cast<std::size_t>(v)];
    const int r = row_of[static_cast<std::size_t>(v)];
    for (bool from_above : {true, false})
    {
        long sum = 0;
        int count = 0;
        for (const Cord& c : cords)
        {
            if (from_above && c.to == v && c.from != v)
            {
                const int other = row_of[static_cast<std::size_t>(c.from)];
                if (other >= 0 && other < r)
                {
                    sum += outlet_x(boxes[static_cast<std::size_t>(c.from)], c.outlet) -
                           (inlet_x(b, c.inlet) - b.x);
                    ++count;
                }
            }
            else if (!from_above && c.from == v && c.to != v)
            {
                const int other = row_of[static_cast<std::size_t>(c.to)];
                if (other > r)
                {
                    sum += inlet_x(boxes[static_cast<std::size_t>(c.to)], c.inlet) -
                           (outlet_x(b, c.outlet) - b.x);
                    ++count;
                }
            }
        }
        if (count > 0)
            return static_cast<int>(sum / count);
    }
    return b.x;
}

// Places row r's boxes in their order, as near their wanted places as they can be
// kept apart (least squares: the pooling of adjacent violators). With avoid, each
// stays where it is but for the cords that cross the row: it goes beside them, on
// the side nearer its place.
void place_row(std::vector<Box>& boxes, const std::vector<Cord>& cords,
               const std::vector<int>& row_of, const Indices& row, int r, bool avoid)
{
    int top = INT_MAX, bottom = INT_MIN;
    for (int v : row)
    {
        top = std::min(top, boxes[static_cast<std::size_t>(v)].y);
        bottom = std::max(bottom, boxes[static_cast<std::size_t>(v)].y +
                                      boxes[static_cast<std::size_t>(v)].height);
    }
    std::vector<std::pair<int, int>> blocked;
    for (const Cord& c : avoid ? cords : std::vector<Cord>())
    {
        if (row_of[static_cast<std::size_t>(c.from)] == r ||
            row_of[static_cast<std::size_t>(c.to)] == r)
            continue;
        int a, b;
        if (span_at(boxes, c, top, bottom, kClear, a, b))
            blocked.emplace_back(a, b);
    }

    // With offset_i the room the boxes before i take, y_i = x_i - offset_i must not
    // fall from box to box: pooled means of the wanted y.
    std::vector<double> offset, sum, count;
    std::vector<std::size_t> first;
    double room = 0.0;
    for (std::size_t i = 0; i < row.size(); ++i)
    {
        offset.push_back(room);
        room += boxes[static_cast<std::size_t>(row[i])].width + kGap;
        const int want = avoid ? boxes[static_cast<std::size_t>(row[i])].x
                               : wanted_x(boxes, cords, row_of, row[i]);
        sum.push_back(want - offset.back());
        count.push_back(1.0);
        first.push_back(i);
        while (sum.size() > 1 &&
               sum[sum.size() - 2] / count[count.size() - 2] > sum.back() / count.back())
        {
            sum[sum.size() - 2] += sum.back();
            count[count.size() - 2] += count.back();
            sum.pop_back();
            count.pop_back();
            first.pop_back();
        }
    }
    std::vector<double> y(row.size());
    for (std::size_t p = 0; p < first.size(); ++p)
        for (std::size_t i = first[p]; i < (p + 1 < first.size() ? first[p + 1] : row.size()); ++i)
            y[i] = sum[p] / count[p];
    // Merged, the cords leave free stretches of the row; each box takes the place
    // nearest its own in one wide enough for it, right of the box before it.
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& span : blocked)
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    int x = INT_MIN / 2;
    for (std::size_t i = 0; i < row.size(); ++i)
    {
        Box& b = boxes[static_cast<std::size_t>(row[i])];
        const int want = std::max(x, static_cast<int>(y[i] + offset[i]));
        int best = INT_MAX / 2;
        for (std::size_t k = 0; k <= merged.size(); ++k)
        {
            const int from = std::max(x, k == 0 ? INT_MIN / 2 : merged[k - 1].second);
            const int to = (k == merged.size() ? INT_MAX / 2 : merged[k].first) - b.width;
            if (from > to)
                continue;
            const int here = std::clamp(want, from, to);
            if (std::abs(here - want) < std::abs(best - want))
                best = here;
        }
        x = best;
        b.x = x;
        x += b.width + kGap;
    }
}

// The rows one below another from the height top, kRowGap apart or, with slanted,
// far enough apart that no cord between two rows runs flatter than 1 down in kSlant.
void stack(std::vector<Box>& boxes, const std::vector<Cord>& cords,
           const std::vector<Indices>& rows, const std::vector<int>& row_of, int top, bool slanted)
{
    int y = top;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        int height = 0;
        for (int v : rows[r])
        {
            boxes[static_cast<std::size_t>(v)].y = y;
            height = std::max(height, boxes[static_cast<std::size_t>(v)].height);
        }
        int run = 0;
        for (const Cord& c : cords)
            if (slanted && row_of[static_cast<std::size_t>(c.from)] == static_cast<int>(r) &&
                row_of[static_cast<std::size_t>(c.to)] == static_cast<int>(r) + 1)
                run = std::max(
                    run, std::abs(outlet_x(boxes[static_cast<std::size_t>(c.from)], c.outlet) -
                                  inlet_x(boxes[static_cast<std::size_t>(c.to)], c.inlet)));
        y += height + std::clamp(run / kSlant, kRowGap, kTallestGap);
    }
}

} // namespace

int inlet_x(const Box& box, int k)
{
    return io_x(box, k, box.inlets);
}

int outlet_x(const Box& box, int k)
{
    return io_x(box, k, box.outlets);
}

void place(std::vector<Box>& boxes, const std::vector<Cord>& all)
{
    Indices free;
    int below = kMargin; // the free boxes go below the placed ones
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        if (!boxes[i].placed)
            free.push_back(static_cast<int>(i));
        else
            below = std::max(below, boxes[i].y + boxes[i].height + kRowGap);
    }
    if (free.empty())
        return;
    std::vector<Cord> cords;
    for (const Cord& c : all)
        if (c.from >= 0 && c.to >= 0 && c.from < static_cast<int>(boxes.size()) &&
            c.to < static_cast<int>(boxes.size()))
            cords.push_back(c);

    const std::vector<Indices> layered = layers(boxes, free, cords);
    std::vector<int> row_of(boxes.size(), -1);
    for (std::size_t r = 0; r < layered.size(); ++r)
        for (int v : layered[r])
            row_of[static_cast<std::size_t>(v)] = static_cast<int>(r);

    // A cord that passes rows gets a waypoint in each, a narrow box of its own there,
    // so that the rows are ordered and placed leaving it room.
    std::vector<Box> all_boxes = boxes;
    std::vector<Indices> list = layered;
    std::vector<Cord> chained;
    for (const Cord& c : cords)
    {
        const int a = row_of[static_cast<std::size_t>(c.from)];
        const int b = row_of[static_cast<std::size_t>(c.to)];
        if (a < 0 || b < 0 || std::abs(a - b) <= 1)
        {
            chained.push_back(c);
            continue;
        }
        int from = c.from, outlet = c.outlet;
        for (int r = a + (b > a ? 1 : -1); r != b; r += b > a ? 1 : -1)
        {
            Box waypoint;
            waypoint.width = 2 * kClear + 1;
            waypoint.inlets = waypoint.outlets = 1;
            all_boxes.push_back(waypoint);
            const int w = static_cast<int>(all_boxes.size()) - 1;
            row_of.push_back(r);
            list[static_cast<std::size_t>(r)].push_back(w);
            chained.push_back(Cord{from, outlet, w, 0});
            from = w;
            outlet = 0;
        }
        chained.push_back(Cord{from, outlet, c.to, c.inlet});
    }
    order(all_boxes, list, chained);
    for (const Indices& row : list)
        for (std::size_t i = 0; i < row.size(); ++i)
            all_boxes[static_cast<std::size_t>(row[i])].x =
                i == 0 ? kMargin
                       : all_boxes[static_cast<std::size_t>(row[i - 1])].x +
                             all_boxes[static_cast<std::size_t>(row[i - 1])].width + kGap;
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t r = 0; r < list.size(); ++r)
            place_row(all_boxes, chained, row_of, list[r], static_cast<int>(r), false);

    // The boxes as the waypoints left them, the rows far enough apart for their
    // cords' slant; then round after round each box steps aside from the cords that
    // still cross it, the round whose cords pass through the fewest boxes kept.
    std::vector<Indices> rows;
    for (const Indices& row : list)
    {
        rows.emplace_back();
        for (int v : row)
            if (v < static_cast<int>(boxes.size()))
            {
                boxes[static_cast<std::size_t>(v)].x = all_boxes[static_cast<std::size_t>(v)].x;
                rows.back().push_back(v);
            }
    }
    row_of.resize(boxes.size());
    stack(boxes, cords, rows, row_of, below, true);
    std::vector<Box> best = boxes;
    int fewest = count_crossings(boxes, cords);
    for (int round = 0; round < kRounds && fewest > 0; ++round)
    {
        for (std::size_t r = 0; r < rows.size(); ++r)
            place_row(boxes, cords, row_of, rows[r], static_cast<int>(r), true);
        const int crossings = count_crossings(boxes, cords);
        if (crossings < fewest)
        {
            fewest = crossings;
            best = boxes;
        }
    }
    boxes = best;

    // The boxes it placed from the left margin, or, beside boxes given a place, no
    // further left.
    int left = INT_MAX;
    for (int v : free)
        left = std::min(left, boxes[static_cast<std::size_t>(v)].x);
    const bool alone = free.size() == boxes.size();
    const int shift = alone || left < kMargin ? kMargin - left : 0;
    for (int v : free)
        boxes[static_cast<std::size_t>(v)].x += shift;
}

std::vector<std::pair<int, int>> overlaps(const std::vector<Box>& boxes)
{
    std::vector<std::pair<int, int>> found;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
        {
            const Rect a = rect(boxes[i]), b = rect(boxes[j]);
            if (a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                found.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    return found;
}

std::vector<std::pair<int, int>> cords_through_boxes(const std::vector<Box>& boxes,
                                                     const std::vector<Cord>& cords)
{
    std::vector<std::pair<int, int>> found;
    for (std::size_t c = 0; c < cords.size(); ++c)
        for (std::size_t k = 0; k < boxes.size(); ++k)
            if (crosses(boxes, cords[c], static_cast<int>(k)))
                found.emplace_back(static_cast<int>(c), static_cast<int>(k));
    return found;
}

} // namespace layout
