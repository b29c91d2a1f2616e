// The engine of the vd~ object: owns the tampura generator, forwards the object's
// messages to it, and once per vector plucks, renders and mixes the strings into
// four outputs (four gains, a panned mono pair, or a stereo pair through the matrix).
#pragma once

#include <atomic>
#include <cstdint>

#include "tampura/DroneMessages.h"
#include "tampura/TampuraGenerator.h"
#include "toolkit/MeteredAGI.h"

class VDI : public MeteredAGI, public DroneMessages<TampuraGenerator>
{
public:
    VDI();
    // Deletes the generator with its strings, sequencer and sound files.
    ~VDI() override;

    // ---- the messages, besides those of DroneMessages ----
    void setNoteLength(long string, long ms) { message()->setNoteLength(string, ms); }
    void setSpeed(long percent) { message()->setSpeed(percent); }
    void setFuzzy(float value) { message()->setFuzzy(value); }
    // The pluck cycle starts again at string 0 in the second process call from now.
    void restartCycle();
    void setState(bool) {}

    // ---- signals ----
    void setVectorSize(long n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override;
    // Not bypassed, and some string on and playing a sound.
    bool isActive() override;
    // signals: the four output vectors of vectorSize samples.
    void process(float** signals) override;

    std::atomic<int64_t> restartAt; // block number; -1 for none

private:
    enum Layout
    {
        FourOutputs,
        MonoPan,
        Stereo
    };
    Layout chooseLayout(int16_t mode) const;
    // Mixes the sounding strings into the layout's accumulators; whether any was.
    // reach: what their reaches add up to (StringPlayer::reachAt).
    bool mixStrings(Layout layout, float* accL, float* accR, float& reach);
    // Routes the accumulators to the outlets; the most that an outlet's gains add up to.
    float route(Layout layout, float* accL, float** signals);
    void silence(float** signals) const;
};
