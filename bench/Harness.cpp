#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "Instructions.h"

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

namespace
{

struct Counts
{
    bool counting = false;
    std::vector<double> perUnit; // a case's, in the order interleave met them
    size_t next = 0;             // the timed run's next case
};

Counts& counts()
{
    static Counts c;
    return c;
}

// One counted run of c: of its counted count, or of a count calibrated to a short time
// under callgrind, which runs some fifty times slower.
double countedPerUnit(Case& c, double secondsPerRun)
{
    if (c.countedCount > 0)
        c.count = c.countedCount;
    else
        calibrate(c, std::min(secondsPerRun, 0.02));
    Timed t{0.0, 0.0};
    const double instructions = instructionsOf([&] { t = c.run(c.count); });
    const double total = std::isnan(t.instructions) ? instructions : t.instructions;
    return t.units > 0.0 ? total / t.units : std::nan("");
}

} // namespace

void interleave(const std::vector<Case*>& cases, int repetitions, double secondsPerRun)
{
    Counts& k = counts();
    if (k.counting)
    {
        for (Case* c : cases)
            k.perUnit.push_back(countedPerUnit(*c, secondsPerRun));
        return;
    }
    for (Case* c : cases)
    {
        calibrate(*c, secondsPerRun);
        if (k.next < k.perUnit.size())
            c->instructions = k.perUnit[k.next++];
    }
    for (int r = 0; r < repetitions; ++r)
        for (Case* c : cases)
        {
            const Timed t = c->run(c->count);
            c->perUnit.push_back(t.units > 0.0 ? t.seconds / t.units : std::nan(""));
        }
}

bool counting()
{
    return counts().counting;
}

void startCounting()
{
    counts().counting = true;
}

void finishCounting()
{
    std::FILE* f = std::fopen((countingFolder() + "/counts").c_str(), "w");
    if (!f)
        return;
    for (double v : counts().perUnit)
        std::fprintf(f, "%.17g\n", v);
    std::fclose(f);
}

void countGroup(const std::vector<std::string>& args, const std::string& group)
{
    Counts& k = counts();
    k.perUnit.clear();
    k.next = 0;
    std::fprintf(stderr, "bench: counting the instructions of the %s group under callgrind\n",
                 group.c_str());
    std::vector<std::string> all = {"--only", group};
    all.insert(all.end(), args.begin(), args.end());
    runCounting(thisProgram(), all,
                [&](const std::string& folder)
                {
                    std::FILE* f = std::fopen((folder + "/counts").c_str(), "r");
                    double v;
                    while (f && std::fscanf(f, "%lf", &v) == 1)
                        k.perUnit.push_back(v);
                    if (f)
                        std::fclose(f);
                });
    if (k.perUnit.empty())
        std::fprintf(stderr, "bench: no instruction counts for the %s group\n", group.c_str());
}

void Summary::atLeast(const std::string& what, double value, double limit, const std::string& unit)
{
    add(what, {value}, {}, limit, unit, 1);
}

void Summary::atMost(const std::string& what, double value, double limit, const std::string& unit)
{
    add(what, {value}, {}, limit, unit, -1);
}

void Summary::note(const std::string& what, double value, const std::string& unit)
{
    add(what, {value}, {}, 0.0, unit, 0);
}

Summary::Figure Summary::figureOf(const std::vector<double>& rows)
{
    Figure f;
    std::vector<double> known;
    for (double v : rows)
        if (!std::isnan(v))
            known.push_back(v);
    if (known.empty())
        return f;
    f.value = median(known);
    f.least = *std::min_element(known.begin(), known.end());
    f.greatest = *std::max_element(known.begin(), known.end());
    f.spread = known.size() > 1;
    return f;
}

void Summary::add(const std::string& what, const std::vector<double>& timed,
                  const std::vector<double>& counted, double limit, const std::string& unit,
                  int kind)
{
    rows_.push_back({what, figureOf(timed), figureOf(counted), limit, unit, kind});
}

void Summary::atLeast(const std::string& what, const std::vector<double>& rows, double limit,
                      const std::string& unit)
{
    add(what, rows, {}, limit, unit, 1);
}

void Summary::atMost(const std::string& what, const std::vector<double>& rows, double limit,
                     const std::string& unit)
{
    add(what, rows, {}, limit, unit, -1);
}

void Summary::note(const std::string& what, const std::vector<double>& rows,
                   const std::string& unit)
{
    add(what, rows, {}, 0.0, unit, 0);
}

void Summary::atLeast(const std::string& what, const std::vector<double>& timed,
                      const std::vector<double>& counted, double limit, const std::string& unit)
{
    add(what, timed, counted, limit, unit, 1);
}

void Summary::atMost(const std::string& what, const std::vector<double>& timed,
                     const std::vector<double>& counted, double limit, const std::string& unit)
{
    add(what, timed, counted, limit, unit, -1);
}

void Summary::note(const std::string& what, const std::vector<double>& timed,
                   const std::vector<double>& counted, const std::string& unit)
{
    add(what, timed, counted, 0.0, unit, 0);
}

int Summary::print() const
{
    int missed = 0;
    std::printf("\n%-58s %10s %10s %12s  %-6s %-8s %s\n", "summary (a median of rows: its spread)",
                "timed", "by instr.", "needed", "", "", "spread of the figure judged (*)");
    for (const Row& row : rows_)
    {
        const bool byCount = !std::isnan(row.counted.value);
        const Figure& judged = byCount ? row.counted : row.timed;
        char needed[32] = "";
        const char* verdict = "";
        if (row.kind != 0)
        {
            std::snprintf(needed, sizeof needed, "%s %.4g", row.kind > 0 ? ">=" : "<=", row.limit);
            const bool met = row.kind > 0 ? judged.value >= row.limit : judged.value <= row.limit;
            verdict = met ? "met" : "NOT MET";
            missed += !met;
        }
        char values[2][24] = {"", ""};
        const Figure* figures[2] = {&row.timed, &row.counted};
        for (int k = 0; k < 2; ++k)
            if (!std::isnan(figures[k]->value))
                std::snprintf(values[k], sizeof values[k], "%.4g%s", figures[k]->value,
                              row.kind != 0 && figures[k] == &judged ? "*" : " ");
        char spread[48] = "";
        if (judged.spread)
            std::snprintf(spread, sizeof spread, "%.4g .. %.4g", judged.least, judged.greatest);
        std::printf("%-58s %10s %10s %12s  %-6s %-8s %s\n", row.what.c_str(), values[0], values[1],
                    needed, row.unit.c_str(), verdict, spread);
    }
    return missed;
}

} // namespace bench
