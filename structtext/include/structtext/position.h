// A point in a parsed text: line from 1, column from 0, and the stream's name.
#pragma once

#include <ostream>
#include <string>

namespace structFileReader
{

class position
{
public:
    explicit position(const std::string* f = nullptr, unsigned l = 1u, unsigned c = 0u)
        : filename(f), line(l), column(c)
    {
    }

    void initialize(const std::string* f = nullptr, unsigned l = 1u, unsigned c = 0u)
    {
        filename = f;
        line = l;
        column = c;
    }

    // Starts count lines further on, at column 0.
    void lines(int count = 1)
    {
        line = add(line, count);
        column = 0u;
    }

    // Moves count columns on; the column never falls below 0.
    void columns(int count = 1) { column = add(column, count); }

    const std::string* filename;
    unsigned line;
    unsigned column;

private:
    static unsigned add(unsigned value, int count)
    {
        if (count < 0 && static_cast<unsigned>(-static_cast<long>(count)) > value)
            return 0u;
        return value + static_cast<unsigned>(count);
    }
};

// "name:L.C", or "L.C" without a name. The numbers are written as plain digits,
// whatever locale the stream carries (a grouping locale would write 1.234 for 1234).
inline std::ostream& operator<<(std::ostream& out, const position& p)
{
    if (p.filename != nullptr)
        out << *p.filename << ':';
    return out << std::to_string(p.line) << '.' << std::to_string(p.column);
}

} // namespace structFileReader
