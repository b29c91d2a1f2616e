// The metronome's engine: a click at every beat of a bar at a tempo, on the outlet
// its beat number is routed to, and every counted beat told to a listener.
#pragma once

#include "shruti/AGI.h"
#include "zb/MetronomeState.h"

class ZBI : public AGI
{
public:
    ZBI() = default;

    void setVectorSize(int n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override {}
    bool isActive() override { return state.on; }
    // Five outlet vectors: outlet 1 for beats no slot names, outlets 2 to 5 for the
    // beats of slots 1 to 4.
    void process(float** signals) override;

    // Message side.
    // Slot 1 to 4 sends the clicks of beat to outlet slot + 1; other slots change nothing.
    void setBeatOn(long slot, long beat);
    void setTempo(long bpm); // at least 1
    void setBeats(long n);
    void setOnOff(bool on); // and counts the bar again from its last beat
    void setBeatLength(long ms);
    void restart();
    void setListener(SimpleBeatListener* listener) { state.listener = listener; }

    MetronomeState state;

private:
    void updatePeriod();
    float* outletFor(float** signals);
};
