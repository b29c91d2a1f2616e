// Timing for the benchmarks. The cases of a group run in turn, repetition after
// repetition, and each case's time is the median of its repetitions: a change in
// the machine's load falls on every case of the group alike, so the ratios between
// them hold even on a busy machine.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench
{

// What one run of a case did: the time it took and the units of work (frames,
// vectors, loads) it did in that time.
struct Timed
{
    double seconds;
    double units;
};

struct Case
{
    std::string name;
    // Does count rounds of the case's work; calibrate fits count to the time wanted.
    std::function<Timed(long count)> run;
    long count = 1;
    std::vector<double> perUnit; // seconds per unit, one a repetition
    double median() const;       // seconds per unit
};

// The median of values (NaN for none).
double median(std::vector<double> values);

// Grows count until one run takes about seconds.
void calibrate(Case& c, double seconds);
// Calibrates each case, then runs them in turn repetitions times.
void interleave(const std::vector<Case*>& cases, int repetitions, double secondsPerRun);

// Wall-clock seconds from an arbitrary start.
double now();

// The closing table: one row per requirement, with the value measured.
class Summary
{
public:
    // value should be at least (or at most) limit; unit names both.
    void atLeast(const std::string& what, double value, double limit, const std::string& unit);
    void atMost(const std::string& what, double value, double limit, const std::string& unit);
    void note(const std::string& what, double value, const std::string& unit);
    // The same over the rows of a table: the median is held to the limit, and the
    // least and the greatest are shown beside it.
    void atLeast(const std::string& what, const std::vector<double>& rows, double limit,
                 const std::string& unit);
    void atMost(const std::string& what, const std::vector<double>& rows, double limit,
                const std::string& unit);
    void note(const std::string& what, const std::vector<double>& rows, const std::string& unit);
    // Prints the table; returns how many requirements were not met.
    int print() const;

private:
    struct Row
    {
        std::string what;
        double value;
        double limit;
        std::string unit;
        int kind; // 1 at least, -1 at most, 0 a note
        double least = 0.0, greatest = 0.0;
        bool spread = false; // value is the median of rows from least to greatest
    };
    void add(const std::string& what, const std::vector<double>& rows, double limit,
             const std::string& unit, int kind);
    std::vector<Row> rows_;
};

} // namespace bench
