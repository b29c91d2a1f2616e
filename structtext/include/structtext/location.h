// The range of text [begin, end) that a token or a rule covers.
#pragma once

#include <ostream>
#include <string>

#include "structtext/position.h"

namespace structFileReader
{

class location
{
public:
    explicit location(const position& b = position(), const position& e = position())
        : begin(b), end(e)
    {
    }

    void initialize(const std::string* f = nullptr, unsigned l = 1u, unsigned c = 0u)
    {
        begin.initialize(f, l, c);
        end = begin;
    }

    // The next range starts where this one ended.
    void step() { begin = end; }
    void columns(int count = 1) { end.columns(count); }
    void lines(int count = 1) { end.lines(count); }

    position begin;
    position end;
};

// The begin position, then as much of the last covered position (end less one
// column, never below 0) as differs from it: "name:L.C", "name:L.C-C2" or
// "name:L.C-L2.C2". A zero-width range at column C > 0 prints as "L.C-(C-1)".
inline std::ostream& operator<<(std::ostream& out, const location& loc)
{
    position last = loc.end;
    last.columns(-1);
    out << loc.begin;
    if (last.filename != nullptr &&
        (loc.begin.filename == nullptr || *loc.begin.filename != *last.filename))
        out << '-' << last;
    else if (loc.begin.line != last.line)
        out << '-' << std::to_string(last.line) << '.' << std::to_string(last.column);
    else if (loc.begin.column != last.column)
        out << '-' << std::to_string(last.column);
    return out;
}

} // namespace structFileReader
