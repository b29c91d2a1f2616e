// The metronome's click: a linear rise of 8 ms from 0, a flat top at 1.0 and a linear
// fall of 15 ms back to 0. Its samples are computed as they are played, so a new
// length costs the audio thread no allocation.
#pragma once

#include <cstdint>

class ClickEnvelope
{
public:
    // For a sample rate in Hz and a flat top in milliseconds (at least 0, at most a
    // minute), in whole samples: rise sampleRate / 125, fall sampleRate x 15 / 1000.
    void build(int32_t sampleRate, int32_t topMs);
    int64_t length() const { return rise + top + fall; }
    // Samples position .. position + count - 1 of the click into out; they must lie
    // within its length.
    void render(int64_t position, int64_t count, float* out) const;

    int32_t rise = 0;
    int64_t top = 0;
    int32_t fall = 0;

private:
    float riseStep = 0.0f; // 1 / rise, in single precision
    float fallStep = 0.0f; // 1 / fall
};
