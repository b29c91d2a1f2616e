// The shruti box adapter: owns the generator, forwards the plug-in's messages to
// it, and renders and mixes its strings each vector.
#pragma once

#include <mutex>

#include "shruti/AGI.h"
#include "shruti/ShrutiGenerator.h"
#include "tampura/OneAtATime.h"

class VDSI : public AGI
{
public:
    VDSI();
    // Deletes the generator, its strings and sound files.
    ~VDSI() override;

    // ---- the messages, one at a time ----
    bool selectFile(long string, const char* name) { return message()->selectFile(string, name); }
    void setOn(long string, bool on) { message()->setOn(string, on); }
    void setFader(long string, float level) { message()->setFader(string, level); }
    void setGeneralFader(float level) { message()->setGeneralFader(level); }
    void setStringSemitones(long string, long v) { message()->setStringSemitones(string, v); }
    void setStringCents(long string, long v) { message()->setStringCents(string, v); }
    void setStringTenths(long string, long v) { message()->setStringTenths(string, v); }
    void setSemitones(long v) { message()->setSemitones(v); }
    void setCents(long v) { message()->setCents(v); }
    void setTenths(long v) { message()->setTenths(v); }
    void setGlobalSemitones(long v) { message()->setGlobalSemitones(v); }
    void setGlobalCents(long v) { message()->setGlobalCents(v); }
    void setGlobalTenths(long v) { message()->setGlobalTenths(v); }
    void setQuality(long quality) { message()->setQuality(quality); }
    bool setBypass(bool bypass);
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

    ShrutiGenerator* generator;

private:
    OneAtATime<ShrutiGenerator> message() { return {messageLock_, generator}; }
    // Mixes the playing strings into out1 (and out2); the status value.
    float mixStrings(float* out1, float* out2, int n);

    std::mutex messageLock_;
};
