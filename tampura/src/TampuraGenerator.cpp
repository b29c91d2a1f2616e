#include "tampura/TampuraGenerator.h"

#include "tampura/TSP.h"
#include "toolkit/Saturating.h"

TampuraGenerator::TampuraGenerator(long, bool faderEnabled, long version)
    : DroneGenerator(kTraits, faderEnabled, version), gaps{}, sequencer(new TSP()), descriptors{}
{
    seedRandomOnce();
    for (int k = 0; k < kStrings; ++k)
    {
        attachString(k, strings[k]);
        sequencer->strings[k] = &strings[k];
        gaps[k] = 1000;
        sequencer->gaps[k] = 1000;
        sequencer->reschedule();
    }
    kTraits.parameters.describe(descriptors);
}

TampuraGenerator::~TampuraGenerator()
{
    delete sequencer;
}

// ---- switches and levels ----

void TampuraGenerator::setOn(long k, bool on)
{
    DroneGenerator::setOn(k, on);
    if (!validString(k))
        return;
    sequencer->enabled[k] = on;
    sequencer->reschedule();
}

void TampuraGenerator::setGeneralFader(float level)
{
    generalLevel = generalFaderEnabled ? level : 1.0f;
}

// ---- the pluck cycle ----

void TampuraGenerator::setNoteLength(long k, long ms)
{
    if (!validString(k))
        return;
    const int32_t gap = saturateToInt32(ms);
    gaps[k] = gap;
    sequencer->gaps[k] = gap;
    sequencer->reschedule();
}

long TampuraGenerator::getNoteLength(long k)
{
    return validString(k) ? gaps[k] : 0;
}

void TampuraGenerator::setSpeed(long percent)
{
    sequencer->speedFactor = static_cast<float>(percent) * 0.01f;
    sequencer->speedPercent = saturateToInt32(percent);
    sequencer->reschedule();
}

long TampuraGenerator::getSpeed()
{
    return sequencer->speedPercent;
}

void TampuraGenerator::setFuzzy(float amount)
{
    sequencer->fuzzy = amount;
    sequencer->fuzzMs = amount * 250.0f;
    sequencer->rescheduleRequested = true;
}

float TampuraGenerator::getFuzzy()
{
    return sequencer->fuzzy;
}

// ---- buffers ----

void TampuraGenerator::prepareBuffers()
{
    // No vector runs while the signals are set up: the players take their sounds
    // now, before they are fitted to them, and from now on new sounds and new
    // schedules wait for the next vector.
    startHandingSoundsOver();
    sequencer->rescheduleAtSteps();
    for (int k = 0; k < kStrings; ++k)
    {
        TampuraString* s = sequencer->strings[k];
        if (s != nullptr)
            s->player.prepare(static_cast<short>(sequencer->vectorSize),
                              static_cast<float>(sequencer->sampleRate));
    }
    prepareMixBuffers();
}
