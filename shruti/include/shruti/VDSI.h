// The shruti box adapter: owns the generator, forwards the plug-in's messages to
// it, and renders and mixes its strings each vector.
#pragma once

#include "shruti/AGI.h"

class ShrutiGenerator;

class VDSI : public AGI
{
public:
    VDSI();
    // Deletes the generator, its strings and sound files.
    ~VDSI() override;

    void setVectorSize(int n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override;
    // Not bypassed, and some string on with a loaded sound that is playing.
    bool isActive() override;
    // signals: the left mix, the right mix and the status outlet. Sample 0 of the
    // status says where the mix is: 1.0 the left outlet, 2.0 both, 3.0 nowhere.
    // Outlets that carry no mix, and the rest of the status vector, are zeroed.
    void process(float** signals) override;

    // ---- the messages ----
    void selectFile(long string, const char* name);
    void setOn(long string, bool on);
    void setFader(long string, float level);
    void setGeneralFader(float level);
    void setStringSemitones(long string, long value);
    void setStringCents(long string, long value);
    void setStringTenths(long string, long value);
    void setSemitones(long value);
    void setCents(long value);
    void setTenths(long value);
    void setGlobalSemitones(long value);
    void setGlobalCents(long value);
    void setGlobalTenths(long value);
    void setQuality(long quality);
    bool setBypass(bool bypass);
    // Has no effect.
    void setState(long state);

    ShrutiGenerator* generator;

private:
    // Mixes the playing strings into out1 (and out2); the status value.
    float mixStrings(float* out1, float* out2, int n);
};
