// What the metronome counts and plays. Fields that messages set are shared values,
// read by the audio thread at its next vector; the rest belongs to the audio thread
// (and to the dsp set-up, which never runs beside it).
#pragma once

#include <atomic>
#include <cstdint>

#include "toolkit/SharedValue.h"
#include "zb/ClickEnvelope.h"
#include "zb/SimpleBeatListener.h"

struct MetronomeState
{
    SharedValue<int32_t> period{99999999}; // samples per beat, at least 1
    int32_t phase = 0;                     // samples into the current beat
    SharedValue<int32_t> beats{16};        // beats per bar
    int32_t currentBeat = 1;               // the beat now sounding
    SharedValue<int32_t> tempo{60};        // beats per minute, at least 1
    SharedValue<int32_t> beatOn[4];        // the beats sent to outlets 2 to 5; 0: none
    int32_t vectorSize = 1;
    SharedValue<int32_t> sampleRate{44100};
    SharedValue<int32_t> beatLengthMs{40}; // the click's flat top
    int64_t envelopePosition = 0;          // the click's next sample
    ClickEnvelope envelope;                // empty until the first sample rate
    std::atomic<bool> rebuild{false};      // the envelope follows a new rate or length
    SharedValue<bool> on{false};           // as the messages left it
    bool running = false;                  // as the audio thread took it up
    // "onOff" and "restart" as one word, taken up whole at the next vector.
    std::atomic<uint64_t> restart{0};
    SimpleBeatListener* listener = nullptr;
};
