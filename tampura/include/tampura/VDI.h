// The engine of the vd~ object: owns the tampura generator, forwards the object's
// messages to it, and once per vector plucks, renders and mixes the strings into
// four outputs (four gains, a panned mono pair, or a stereo pair through the matrix).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "tampura/TampuraGenerator.h"
#include "toolkit/MeteredAGI.h"

class VDI : public MeteredAGI
{
public:
    VDI();
    // Deletes the generator with its strings, sequencer and sound files.
    ~VDI() override;

    bool selectFile(long string, const char* name) { return generator->selectFile(string, name); }
    void setOn(long string, bool on) { generator->setOn(string, on); }
    void setFader(long string, float level) { generator->setFader(string, level); }
    void setGeneralFader(float level) { generator->setGeneralFader(level); }
    void setNoteLength(long string, long ms) { generator->setNoteLength(string, ms); }
    void setSpeed(long percent) { generator->setSpeed(percent); }
    void setFuzzy(float value) { generator->setFuzzy(value); }
    void setStringSemitones(long string, long v) { generator->setStringSemitones(string, v); }
    void setStringCents(long string, long v) { generator->setStringCents(string, v); }
    void setStringTenths(long string, long v) { generator->setStringTenths(string, v); }
    void setSemitones(long v) { generator->setSemitones(v); }
    void setCents(long v) { generator->setCents(v); }
    void setTenths(long v) { generator->setTenths(v); }
    void setGlobalSemitones(long v) { generator->setGlobalSemitones(v); }
    void setGlobalCents(long v) { generator->setGlobalCents(v); }
    void setGlobalTenths(long v) { generator->setGlobalTenths(v); }
    void setQuality(long quality) { generator->setQuality(quality); }
    void prepare() { generator->prepareBuffers(); }

    // The pluck cycle starts again at string 0 in the second process call from now.
    void restartCycle();
    void setState(bool) {}
    void setVectorSize(long n) override;
    void setSampleRate(float sampleRate);
    bool setBypass(bool bypass);
    bool isActive() override;
    // signals: the four output vectors of vectorSize samples.
    virtual void process(float** signals);

    TampuraGenerator* generator;
    std::atomic<int64_t> restartAt; // block number; -1 for none

private:
    enum Layout
    {
        FourOutputs,
        MonoPan,
        Stereo
    };
    Layout chooseLayout() const;
    bool hasSound(const TampuraString& s) const;
    void silence(float** signals) const;

    // The thread that last ran process: it never waits for the render lock.
    std::atomic<std::thread::id> audioThread_;
};
