#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace bench
{

double now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}

double Case::median() const
{
    return bench::median(perUnit);
}

void calibrate(Case& c, double seconds)
{
    c.count = 1;
    for (;;)
    {
        const Timed t = c.run(c.count);
        if (t.seconds >= seconds || c.count > (1L << 40))
            return;
        const double grow = t.seconds > 0.0 ? 1.2 * seconds / t.seconds : 10.0;
        c.count = std::max(c.count + 1, static_cast<long>(c.count * std::min(grow, 10.0)));
    }
}

void interleave(const std::vector<Case*>& cases, int repetitions, double secondsPerRun)
{
    for (Case* c : cases)
        calibrate(*c, secondsPerRun);
    for (int r = 0; r < repetitions; ++r)
        for (Case* c : cases)
        {
            const Timed t = c->run(c->count);
            c->perUnit.push_back(t.units > 0.0 ? t.seconds / t.units : std::nan(""));
        }
}

void Summary::atLeast(const std::string& what, double value, double limit, const std::string& unit)
{
    rows_.push_back({what, value, limit, unit, 1});
}

void Summary::atMost(const std::string& what, double value, double limit, const std::string& unit)
{
    rows_.push_back({what, value, limit, unit, -1});
}

void Summary::note(const std::string& what, double value, const std::string& unit)
{
    rows_.push_back({what, value, 0.0, unit, 0});
}

void Summary::add(const std::string& what, const std::vector<double>& rows, double limit,
                  const std::string& unit, int kind)
{
    Row row{what, median(rows), limit, unit, kind};
    if (!rows.empty())
    {
        row.least = *std::min_element(rows.begin(), rows.end());
        row.greatest = *std::max_element(rows.begin(), rows.end());
        row.spread = true;
    }
    rows_.push_back(row);
}

void Summary::atLeast(const std::string& what, const std::vector<double>& rows, double limit,
                      const std::string& unit)
{
    add(what, rows, limit, unit, 1);
}

void Summary::atMost(const std::string& what, const std::vector<double>& rows, double limit,
                     const std::string& unit)
{
    add(what, rows, limit, unit, -1);
}

void Summary::note(const std::string& what, const std::vector<double>& rows,
                   const std::string& unit)
{
    add(what, rows, 0.0, unit, 0);
}

int Summary::print() const
{
    int missed = 0;
    std::printf("\n%-58s %10s %12s  %-6s %-8s %s\n", "summary (a median of rows: its spread)",
                "measured", "needed", "", "", "spread");
    for (const Row& row : rows_)
    {
        char needed[32] = "";
        const char* verdict = "";
        if (row.kind != 0)
        {
            std::snprintf(needed, sizeof needed, "%s %.4g", row.kind > 0 ? ">=" : "<=", row.limit);
            const bool met = row.kind > 0 ? row.value >= row.limit : row.value <= row.limit;
            verdict = met ? "met" : "NOT MET";
            missed += !met;
        }
        char spread[48] = "";
        if (row.spread)
            std::snprintf(spread, sizeof spread, "%.4g .. %.4g", row.least, row.greatest);
        std::printf("%-58s %10.4g %12s  %-6s %-8s %s\n", row.what.c_str(), row.value, needed,
                    row.unit.c_str(), verdict, spread);
    }
    return missed;
}

} // namespace bench
