// The pluck sequencer: a cycle of five pluck times, one per string, from the gap
// after each string, a speed factor and an optional random shift ("fuzz"). Once per
// vector it restarts the player of the string whose time has come.
#pragma once

#include <atomic>
#include <cstdint>

#include "toolkit/SharedValue.h"

class TampuraString;

// Seeds the module's random source from the clock, the first time only.
void seedRandomOnce();
// A uniform non-negative integer from the module's random source.
long nextRandom();

class TSP
{
public:
    using RandomSource = long (*)();

    TSP();
    // Frees the strings array, not the strings.
    virtual ~TSP();

    TSP(const TSP&) = delete;
    TSP& operator=(const TSP&) = delete;

    // Recomputes the pluck times and the cycle length, drawing new shifts.
    virtual void schedule();
    // Once per vector, before rendering: plucks at most one string, then advances.
    virtual void step();

    // A setting of the cycle changed: schedule now, or, once the signals run, at the
    // start of the next step, so that a vector never sees half of two schedules.
    void reschedule();
    // The signals are set up (no vector runs): reschedules wait for the next step
    // from now on.
    void rescheduleAtSteps() { atSteps_ = true; }

    // The message thread sets the cycle while the audio thread steps: every field the
    // two share is read and written whole, and step reads each one once.
    SharedValue<int32_t> position; // in the cycle, of the vector about to be rendered
    TampuraString** strings;       // five, filled by the generator
    SharedValue<int32_t> vectorSize;
    SharedValue<int32_t> sampleRate; // whole hertz
    SharedValue<int32_t> gaps[5];    // ms after string k
    SharedValue<bool> enabled[5];
    SharedValue<int32_t> starts[5]; // pluck time of string k, in samples
    SharedValue<int32_t> enabledGapSum;
    SharedValue<int32_t> cycleLength; // samples; 0 stops plucking
    SharedValue<float> speedFactor;   // speedPercent x 0.01
    SharedValue<int32_t> speedPercent;
    SharedValue<float> fuzzMs; // largest shift of a pluck time: fuzzy x 250
    SharedValue<float> fuzzy;
    SharedValue<bool> rescheduleRequested; // the fuzz changed
    RandomSource randomSource;             // nextRandom unless a test replaces it

private:
    void pluck(int k);

    bool atSteps_;                        // the message side's
    std::atomic<bool> scheduleRequested_; // a setting changed since the last step
};
