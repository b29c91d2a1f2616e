// The engine of the vd~ object: owns the tampura generator, forwards the object's
// messages to it, and once per vector plucks, renders and mixes the strings into
// four outputs (four gains, a panned mono pair, or a stereo pair through the matrix).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "tampura/OneAtATime.h"
#include "tampura/TampuraGenerator.h"
#include "toolkit/MeteredAGI.h"

class VDI : public MeteredAGI
{
public:
    VDI();
    // Deletes the generator with its strings, sequencer and sound files.
    ~VDI() override;

    // ---- the messages, one at a time ----
    bool selectFile(long string, const char* name) { return message()->selectFile(string, name); }
    void setOn(long string, bool on) { message()->setOn(string, on); }
    void setFader(long string, float level) { message()->setFader(string, level); }
    void setGeneralFader(float level) { message()->setGeneralFader(level); }
    void setNoteLength(long string, long ms) { message()->setNoteLength(string, ms); }
    void setSpeed(long percent) { message()->setSpeed(percent); }
    void setFuzzy(float value) { message()->setFuzzy(value); }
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
    // The pluck cycle starts again at string 0 in the second process call from now.
    void restartCycle();
    bool setBypass(bool bypass);
    void setState(bool) {}

    // ---- signals ----
    void setVectorSize(long n) override;
    void setSampleRate(float sampleRate) override;
    void prepare() override;
    // Not bypassed, and some string on and playing a sound.
    bool isActive() override;
    // signals: the four output vectors of vectorSize samples.
    void process(float** signals) override;

    TampuraGenerator* generator;
    std::atomic<int64_t> restartAt; // block number; -1 for none

private:
    enum Layout
    {
        FourOutputs,
        MonoPan,
        Stereo
    };
    OneAtATime<TampuraGenerator> message() { return {messageLock_, generator}; }
    Layout chooseLayout(int16_t mode) const;
    // Mixes the sounding strings into the layout's accumulators; whether any was.
    bool mixStrings(Layout layout, float* accL, float* accR);
    void route(Layout layout, float* accL, float** signals);
    void silence(float** signals) const;

    std::mutex messageLock_;
};
