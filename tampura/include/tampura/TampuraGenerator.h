// The tampura drone engine: five tuned strings, the pluck sequencer, the main,
// global and total tunings, a general level, the interpolation quality, the mix
// buffers and the shared sound files; described to a host by 40 float and 5 string
// parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "tampura/DroneRules.h"
#include "tampura/ParameterDescriptor.h"
#include "tampura/TampuraSoundFile.h"
#include "tampura/TampuraString.h"
#include "toolkit/FaderListener.h"
#include "toolkit/NoteLengthListener.h"
#include "toolkit/NotePitchListener.h"
#include "toolkit/OnOffListener.h"
#include "toolkit/OptionChangeListener.h"
#include "toolkit/PtrList.h"
#include "toolkit/SelectFileListener.h"
#include "toolkit/SharedValue.h"
#include "toolkit/TuningGroup.h"
#include "toolkit/VstParameterHandler.h"
#include "toolkit/VstProgramManager.h"

class TSP;

class TampuraGenerator : public SelectFileListener,
                         public OnOffListener,
                         public FaderListener,
                         public NoteLengthListener,
                         public NotePitchListener,
                         public OptionChangeListener,
                         public VstParameterHandler,
                         public VstProgramManager
{
public:
    static const int kStrings = 5;
    static const int kParameters = 40;
    static const int kStringParameters = 5;

    // The first argument is not used; the adapter passes (0, true, 1010).
    TampuraGenerator(long unused, bool generalFaderEnabled, long version);
    // Frees the mix buffers and the sequencer, and deletes the sound files.
    ~TampuraGenerator() override;

    TampuraGenerator(const TampuraGenerator&) = delete;
    TampuraGenerator& operator=(const TampuraGenerator&) = delete;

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
    float getParameter(long index) override;
    // The parameter's value as a host shows it, in text of size bytes.
    virtual void getParameterDisplay(long index, char* text, size_t size);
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

    // ---- the pluck cycle ----
    void setNoteLength(long string, long ms) override;
    long getNoteLength(long string) override;
    void setSpeed(long percent) override;
    long getSpeed() override;
    void setFuzzy(float amount) override;
    float getFuzzy() override;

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
    // Fits the players and the mix buffers to the sequencer's vector size and rate.
    virtual void prepareBuffers();

    // Reschedules the sequencer under the render lock.
    void reschedule();

    TampuraString strings[kStrings];
    float* mixBuffers[2];
    SharedValue<int32_t> quality;
    int32_t gaps[kStrings];
    TuningGroup mainTuning;
    TuningGroup globalTuning;
    TuningGroup totalTuning;
    SharedValue<float> generalLevel;
    TSP* sequencer;
    ParameterDescriptor descriptors[kParameters];
    SoundFileList soundFiles;
    SharedValue<bool> bypass;
    int32_t vectorSize;
    int32_t mixBufferCapacity;
    bool generalFaderEnabled;
    char versionText[256];
    const char* buildDate;
    // Held by the audio thread over the sequencer step and the renders; the message
    // thread takes it to swap a string's sound or reschedule.
    std::mutex renderLock;

private:
    void fillDescriptors();
};
