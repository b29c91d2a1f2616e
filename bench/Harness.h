// Timing for the benchmarks. The cases of a group run in turn, repetition after
// repetition, and each case's time is the median of its repetitions: a change in
// the machine's load falls on every case of the group alike, so the ratios between
// them hold even on a busy machine.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bench
{

// What one run of a case did: the time it took and the units of work (frames,
// vectors, loads) it did in that time; and, in the counting run, the instructions
// when the run counted them itself (in a process it ran under callgrind).
struct Timed
{
    double seconds;
    double units;
    double instructions = std::nan("");
};

struct Case
{
    std::string name;
    // Does count rounds of the case's work; calibrate fits count to the time wanted.
    std::function<Timed(long count)> run;
    long count = 1;
    std::vector<double> perUnit; // seconds per unit, one a repetition
    double median() const;       // seconds per unit
    // Instructions per unit, from the counting run; NaN where none was made.
    double instructions = std::nan("");
    // The count of the counting run's run: work that stands for what the timed runs
    // do in all (a whole pass through a sound, a second of sound); 0 for as many as
    // a short time allows.
    long countedCount = 0;
};

// The median of values (NaN for none).
double median(std::vector<double> values);

// Grows count until one run takes about seconds.
void calibrate(Case& c, double seconds);
// Calibrates each case, then runs them in turn repetitions times.
void interleave(const std::vector<Case*>& cases, int repetitions, double secondsPerRun);

// Wall-clock seconds from an arbitrary start.
double now();

// Instruction counts. Each group that is counted runs twice: first in a counting run
// of this program of its own (Instructions.h), where interleave runs each case once
// and counts its instructions instead of timing it; then as usual, where interleave
// gives each case the count made at its place in the group.
// Whether this run is the counting one; makes it so; writes its counts.
bool counting();
void startCounting();
void finishCounting();
// Counts group with these arguments in a counting run, for the timed run to take up;
// without valgrind, or when the run fails, the group goes uncounted.
void countGroup(const std::vector<std::string>& args, const std::string& group);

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
    // The same with the figure by instruction count beside the timed one, for the same
    // work: the requirement is judged on the count, which the machine's load does not
    // move, where there is one (see countGroup).
    void atLeast(const std::string& what, const std::vector<double>& timed,
                 const std::vector<double>& counted, double limit, const std::string& unit);
    void atMost(const std::string& what, const std::vector<double>& timed,
                const std::vector<double>& counted, double limit, const std::string& unit);
    void note(const std::string& what, const std::vector<double>& timed,
              const std::vector<double>& counted, const std::string& unit);
    // Prints the table; returns how many requirements were not met.
    int print() const;

private:
    // The median of some rows, with the least and the greatest.
    struct Figure
    {
        double value = std::nan("");
        double least = 0.0, greatest = 0.0;
        bool spread = false; // value is the median of rows from least to greatest
    };
    static Figure figureOf(const std::vector<double>& rows);
    struct Row
    {
        std::string what;
        Figure timed, counted;
        double limit;
        std::string unit;
        int kind; // 1 at least, -1 at most, 0 a note
    };
    void add(const std::string& what, const std::vector<double>& timed,
             const std::vector<double>& counted, double limit, const std::string& unit, int kind);
    std::vector<Row> rows_;
};

} // namespace bench
