// The shruti box adapter: owns the generator, forwards the plug-in's messages to
// it, and renders and mixes its strings each vector.
#pragma once

#include "shruti/AGI.h"
#include "shruti/ShrutiGenerator.h"
#include "tampura/DroneMessages.h"

class VDSI : public AGI, public DroneMessages<ShrutiGenerator>
{
public:
    VDSI();
    // Deletes the generator, its strings and sound files.
    ~VDSI() override;

    // ---- the messages, besides those of DroneMessages ----
    void setState(long) {}

    // ---- signals ----
    void setVectorSize(int n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override;
    // Not bypassed, and some string on and playing a sound.
    bool isActive() override;
    // signals: the left mix, the right mix and the status outlet. Sample 0 of the
    // status says where the mix is: 1.0 the left outlet, 2.0 both, 3.0 nowhere.
    // Outlets that carry no mix, and the rest of the status vector, are zeroed.
    void process(float** signals) override;

private:
    // Mixes the playing strings into out1 (and out2); the status value. reach: what
    // their reaches add up to (StringPlayer::reachAt).
    float mixStrings(float* out1, float* out2, int n, float& reach);
};
