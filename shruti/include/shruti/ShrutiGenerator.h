// The shruti box engine: five looping drone strings under a main tuning, a global
// transposition and a general level, with one interpolation quality and a bypass;
// described to a host by 33 float and 5 string parameters.
#pragma once

#include "shruti/ShrutiString.h"
#include "tampura/DroneGenerator.h"
#include "toolkit/ParameterDescriptor.h"

class ShrutiGenerator : public DroneGenerator
{
public:
    static const int kParameters = 33;

    // The first argument is not used; the adapter passes (0, true, 1010).
    ShrutiGenerator(long unused, bool generalFaderEnabled, long version);

    ShrutiGenerator(const ShrutiGenerator&) = delete;
    ShrutiGenerator& operator=(const ShrutiGenerator&) = delete;

    // A disabled general fader leaves the level at -1.0.
    void setGeneralFader(float level) override;
    // Fits the mix buffers and the players to vectorSize and sampleRate.
    void prepareBuffers() override;

    ShrutiString strings[kStrings];
    ParameterDescriptor descriptors[kParameters];
    float sampleRate;

protected:
    // A file's samples are made into their sustain loop as they are read.
    SoundFileLoad::Prepare samplesPreparation() const override;

private:
    // The name, the build date and the table of parameters.
    static const Traits kTraits;
};
