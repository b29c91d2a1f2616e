// The tampura drone engine: five tuned strings, the pluck sequencer, the main,
// global and total tunings, a general level, the interpolation quality, the mix
// buffers and the shared sound files; described to a host by 40 float and 5 string
// parameters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tampura/DroneGenerator.h"
#include "tampura/TampuraString.h"
#include "toolkit/NoteLengthListener.h"
#include "toolkit/ParameterDescriptor.h"

class TSP;

class TampuraGenerator : public DroneGenerator, public NoteLengthListener
{
public:
    static const int kParameters = 40;

    // The first argument is not used; the adapter passes (0, true, 1010).
    TampuraGenerator(long unused, bool generalFaderEnabled, long version);
    // Frees the mix buffers and the sequencer, and deletes the sound files.
    ~TampuraGenerator() override;

    TampuraGenerator(const TampuraGenerator&) = delete;
    TampuraGenerator& operator=(const TampuraGenerator&) = delete;

    // ---- switches and levels ----
    // Also enables the string in the pluck cycle.
    void setOn(long string, bool on) override;
    // A disabled general fader keeps the level at 1.0.
    void setGeneralFader(float level) override;

    // ---- the pluck cycle ----
    void setNoteLength(long string, long ms) override;
    long getNoteLength(long string) override;
    void setSpeed(long percent) override;
    long getSpeed() override;
    void setFuzzy(float amount) override;
    float getFuzzy() override;

    // Fits the players and the mix buffers to the sequencer's vector size and rate.
    void prepareBuffers() override;

    TampuraString strings[kStrings];
    int32_t gaps[kStrings];
    TSP* sequencer;
    ParameterDescriptor descriptors[kParameters];

protected:
    NoteLengthListener* pluckCycle() override;

private:
    // The name, the build date and the table of parameters.
    static const Traits kTraits;
};
