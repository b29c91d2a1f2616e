// The shruti box engine: five looping drone strings under a main tuning, a global
// transposition and a general level, with one interpolation quality and a bypass;
// described to a host by 33 float and 5 string parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "shruti/ShrutiString.h"
#include "tampura/ParameterDescriptor.h"
#include "tampura/TampuraSoundFile.h"
#include "toolkit/FaderListener.h"
#include "toolkit/NotePitchListener.h"
#include "toolkit/OnOffListener.h"
#include "toolkit/OptionChangeListener.h"
#include "toolkit/PtrList.h"
#include "toolkit/SelectFileListener.h"
#include "toolkit/SharedValue.h"
#include "toolkit/TuningGroup.h"
#include "toolkit/VstParameterHandler.h"
#include "toolkit/VstProgramManager.h"

class ShrutiGenerator : public SelectFileListener,
                        public OnOffListener,
                        public FaderListener,
                        public NotePitchListener,
                        public OptionChangeListener,
                        public VstProgramManager,
                        public VstParameterHandler
{
public:
    static const int kStrings = 5;
    static const int kParameters = 33;
    static const int kStringParameters = 5;

    // The first argument is not used; the adapter passes (0, true, 1010).
    ShrutiGenerator(long unused, bool generalFaderEnabled, long version);
    // Frees the mix buffers and deletes the sound files with their samples.
    ~ShrutiGenerator() override;

    ShrutiGenerator(const ShrutiGenerator&) = delete;
    ShrutiGenerator& operator=(const ShrutiGenerator&) = delete;

    // String numbers run from 0 to 4; any other changes nothing, and the getters
    // give 0 or false.
    static bool validString(long k) { return k >= 0 && k < kStrings; }

    // ---- sound files ----
    bool selectFile(long string, const char* fileName) override;
    void activateString(long string) override;
    bool selectFileForAll(const char* fileName) override;
    void activateAllStrings() override;

    // ---- versions ----
    const char* getVersion() override;
    const char* getBuildDate() override;

    // ---- parameters ----
    long getParameterCount() override;
    const char* getParameterUID(long index) override;
    long getParameterIndex(const char* key) override;
    void setParameter(long index, float value) override;
    // The parameter's value as a host shows it, in text of size bytes.
    virtual void getParameterDisplay(long index, char* text, size_t size);
    float getParameter(long index) override;
    long getStringParameterCount() override;
    const char* getStringParameterUID(long index) override;
    long getStringParameterIndex(const char* key) override;
    const char* getStringParameter(long index) override;
    void setStringParameter(long index, const char* value) override;

    // ---- switches and levels ----
    void setOn(long string, bool on) override;
    bool isOn(long string) override;
    void setFader(long string, float level) override;
    void setGeneralFader(float level) override;
    float getFader(long string) override;
    float getGeneralFader() override;

    // ---- pitch ----
    void setStringSemitones(long string, long semitones) override;
    void setStringCents(long string, long cents) override;
    void setStringTenths(long string, long tenths) override;
    long getStringSemitones(long string) override;
    long getStringCents(long string) override;
    long getStringTenths(long string) override;
    long getSemitones() override;
    long getCents() override;
    long getTenths() override;
    void setSemitones(long semitones) override;
    void setCents(long cents) override;
    void setTenths(long tenths) override;
    void setGlobalSemitones(long semitones);
    void setGlobalCents(long cents);
    void setGlobalTenths(long tenths);

    // ---- options ----
    void setQuality(long quality) override;
    long getQuality() override;
    // Fits the mix buffers and the players to vectorSize and sampleRate.
    virtual void prepareBuffers();

    ShrutiString strings[kStrings];
    float* mixBuffers[2];
    int32_t quality;
    TuningGroup mainTuning;
    TuningGroup globalTuning;
    TuningGroup totalTuning; // main + global, per component
    SharedValue<float> generalLevel;
    ParameterDescriptor descriptors[kParameters];
    PtrList<TampuraSoundFile> soundFiles;
    SharedValue<bool> bypass;
    int32_t vectorSize;
    float sampleRate;
    int32_t mixBufferCapacity;
    bool generalFaderEnabled;
    char versionText[256];
    const char* buildDate;
    // Held by the audio thread while it renders the strings; the message thread
    // takes it to swap a string's sound.
    std::mutex renderLock;

private:
    void fillDescriptors();
};
