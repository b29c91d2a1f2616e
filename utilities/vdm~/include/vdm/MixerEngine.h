// The six-track mixer: tracks of one, two or four channels mixed into two or four
// outputs through a fader and an on switch per track and for the master, with peak
// meters before and after the faders.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/SharedRecord.h"
#include "toolkit/SharedValue.h"

// What the messages set; the audio thread takes it up whole at its next vector.
struct MixerSettings
{
    float faders[7] = {};                     // tracks 1-6, then the master
    float gains[7] = {};                      // faders[t] x the master fader
    int32_t modes[7] = {2, 2, 2, 1, 1, 2, 2}; // 1 mono, 2 stereo, 4 quad; [6]: outputs in use
    bool on[7] = {};
};

class MixerEngine
{
public:
    static constexpr int kTracks = 6;
    static constexpr int kMaster = 6; // the master's place among faders, gains and switches
    static constexpr int kInputs = 4 * kTracks;

    // Message side; an index out of range changes nothing and gives false or nothing.
    bool setFader(long i, float value);
    // Both give the outputs now in use (0, 2 or 4).
    std::optional<int32_t> setMode(long track, long mode);
    std::optional<int32_t> setOn(long i, bool on);
    MixerSettings settings() const { return settings_.latest(); }

    // Dsp set-up: vectors of n samples, the meters eight times a second.
    void startSignals(long n, float sampleRate, float* const in[kInputs], float* const out[4]);
    // Audio thread: mixes one vector into the outputs; true when the meters were just
    // measured and their lists are due.
    bool process();

    int32_t vectorSize = 0;
    int32_t peakInterval = 0;  // samples between two measurements
    int32_t sampleCounter = 0; // samples since the last one
    float* inputs[kInputs] = {};
    float* outputs[4] = {};

    // Written by the audio thread, read by the scheduler's: a list may mix two
    // measurements, never a torn value.
    SharedValue<float> prePeaks[kInputs];
    SharedValue<float> postPeaks[kInputs];
    SharedValue<float> masterPre[4];
    SharedValue<float> masterPost[4];

    // The silent lists were the last the meters sent ("clearpeaks" sends them once).
    SharedValue<bool> metersClear{true};

private:
    void mixTrack(const MixerSettings& s, int t, bool written[4]);
    void measure(const MixerSettings& s);

    SharedRecord<MixerSettings> settings_;
};
