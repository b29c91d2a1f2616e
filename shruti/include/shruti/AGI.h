// The simple generator-interface base: how a signal plug-in's glue hands its engine
// the sample rate, the vector size and the output vectors. It holds no sound state.
#pragma once

#include <cstdint>

class AGI
{
public:
    // Also looks up the plug-in's own bundle, once per module, before any engine
    // can load a resource.
    AGI();
    virtual ~AGI() = default;

    AGI(const AGI&) = delete;
    AGI& operator=(const AGI&) = delete;

    // Overrides call this first, then do their own work.
    virtual void setVectorSize(int n);
    virtual void setSampleRate(float sampleRate) = 0;
    // (Re)allocates what depends on the vector size.
    virtual void prepare() = 0;
    // Whether the engine would produce sound now.
    virtual bool isActive() = 0;
    // Renders one vector of vectorSize samples into the outlet vectors, in outlet order.
    virtual void process(float** signals) = 0;

    // The dsp method's part, in the order every engine relies on: the rate, then
    // the vector size (1 to 32767, as the glue checks), then prepare.
    void startSignals(float sampleRate, long n);
    // The perform routine's part: counts the vector and renders it unless disabled;
    // whether it rendered.
    bool performVector(bool disabled, float** signals);

    int32_t vectorSize;
    uint32_t performCount; // wraps; read by nobody
};
