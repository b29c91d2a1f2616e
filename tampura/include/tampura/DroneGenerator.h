// What the drone generators have in common: five strings under a main, a global and
// a total tuning, a general level, one interpolation quality, the mix buffers and the
// shared sound files, and the float and string parameters. A generator gives its
// strings and its table of parameters; every parameter is set, read and shown by
// the role of its row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tampura/DroneParameters.h"
#include "tampura/DroneRules.h"
#include "tampura/RetiredSounds.h"
#include "tampura/SoundFileLoad.h"
#include "tampura/TampuraString.h"
#include "toolkit/FaderListener.h"
#include "toolkit/NoteLengthListener.h"
#include "toolkit/NotePitchListener.h"
#include "toolkit/OnOffListener.h"
#include "toolkit/OptionChangeListener.h"
#include "toolkit/SelectFileListener.h"
#include "toolkit/SharedValue.h"
#include "toolkit/TuningGroup.h"
#include "toolkit/TuningRules.h"
#include "toolkit/VstParameterHandler.h"
#include "toolkit/VstProgramManager.h"

class DroneGenerator : public SelectFileListener,
                       public OnOffListener,
                       public FaderListener,
                       public NotePitchListener,
                       public OptionChangeListener,
                       public VstParameterHandler,
                       public VstProgramManager
{
public:
    static const int kStrings = 5;
    static const int kStringParameters = 5;

    // What tells one generator from another in the shared rules.
    struct Traits
    {
        const char* className; // named by the string parameters' messages
        const char* buildDate;
        float disabledGeneralLevel;    // the general level when made with the fader disabled
        DroneParameters parameters;    // the float parameters
        const char* const* stringKeys; // the keys of the five strings' sound files
    };

    DroneGenerator(const Traits& traits, bool generalFaderEnabled, long version);
    // Frees the mix buffers and deletes the sound files with their samples.
    ~DroneGenerator() override;

    DroneGenerator(const DroneGenerator&) = delete;
    DroneGenerator& operator=(const DroneGenerator&) = delete;

    // String numbers run from 0 to 4; any other changes nothing, and the getters
    // give 0 or false.
    static bool validString(long k) { return k >= 0 && k < kStrings; }

    // ---- sound files ----
    bool selectFile(long string, const char* fileName) override;
    // The same through the module's loader: the load of string k's sound fileName (in
    // the generator's folders), whose samples take hands back to takeLoadedFile on the
    // message side; null for a string number outside 0 to 4.
    std::unique_ptr<Load> soundFileLoad(long k, const char* fileName, SoundFileLoad::Take take);
    // String k takes what its load read; selectFile's result. A load that failed
    // leaves the string with the sound it had.
    bool takeLoadedFile(long k, const char* fileName, BufferAudio* samples, int8_t prepared);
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
    void getParameterDisplay(long index, char* text, size_t size);
    long getStringParameterCount() override;
    const char* getStringParameterUID(long index) override;
    long getStringParameterIndex(const char* key) override;
    const char* getStringParameter(long index) override;
    void setStringParameter(long index, const char* value) override;

    // ---- switches and levels ----
    void setOn(long string, bool on) override;
    bool isOn(long string) override;
    void setFader(long string, float level) override;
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
    // The main and the global tuning; each change sets the total's same component.
    void setSemitones(long v) override { tune(setPartSemitones, mainTuning, v); }
    void setCents(long v) override { tune(setPartCents, mainTuning, v); }
    void setTenths(long v) override { tune(setPartTenths, mainTuning, v); }
    void setGlobalSemitones(long v) { tune(setPartSemitones, globalTuning, v); }
    void setGlobalCents(long v) { tune(setPartCents, globalTuning, v); }
    void setGlobalTenths(long v) { tune(setPartTenths, globalTuning, v); }

    // ---- options ----
    void setQuality(long quality) override;
    long getQuality() override;
    // Fits the players and the mix buffers to the vector size and the sample rate.
    virtual void prepareBuffers() = 0;

    // ---- the audio thread ----
    // One vector, from its start, where the strings take up the sounds chosen since
    // the last one, to its end, after which the samples they let go may be freed.
    // Made at the start of every vector, before any string is rendered.
    class AudioVector
    {
    public:
        explicit AudioVector(DroneGenerator& g) : g_(g)
        {
            g_.retiredSounds.vectorStarts();
            g_.takeSounds();
        }
        ~AudioVector() { g_.retiredSounds.vectorEnds(); }
        AudioVector(const AudioVector&) = delete;
        AudioVector& operator=(const AudioVector&) = delete;

    private:
        DroneGenerator& g_;
    };

    float* mixBuffers[2];
    SharedValue<int32_t> quality;
    TuningGroup mainTuning;
    TuningGroup globalTuning;
    TuningGroup totalTuning; // main + global, per component
    SharedValue<float> generalLevel;
    SoundFileList soundFiles;
    SharedValue<bool> bypass;
    int32_t vectorSize;
    int32_t mixBufferCapacity;
    bool generalFaderEnabled;
    char versionText[256];
    const char* buildDate;
    RetiredSounds retiredSounds; // the samples of released sound files
    // Where the object it was made for finds the files it names.
    const PatchFolders folders;

protected:
    // Makes s string k: it follows the total tuning.
    void attachString(int k, TampuraString& s);
    // Every string takes up the sound handed over since its last vector.
    void takeSounds();
    // The signals' set-up, on the message side while no vector runs: the strings take
    // up what was chosen so far, and hand new sounds over to the audio thread from now on.
    void startHandingSoundsOver();
    TampuraString& voice(long k) { return *voices_[k]; }
    // Grows the mix buffers to vectorSize (they never shrink) and clears them.
    void prepareMixBuffers();

    // The pluck cycle's settings, for the parameters of its parts; none here.
    virtual NoteLengthListener* pluckCycle() { return nullptr; }
    // What the generator makes of the samples it reads, on the loader; nothing here.
    virtual SoundFileLoad::Prepare samplesPreparation() const { return nullptr; }

private:
    using PartRule = void (*)(TuningGroup& part, long value, const TuningGroup& main,
                              const TuningGroup& global, TuningGroup& total);
    void tune(PartRule rule, TuningGroup& part, long value)
    {
        rule(part, value, mainTuning, globalTuning, totalTuning);
    }

    void setPart(const DroneRole& role, float value);
    float part(const DroneRole& role);
    void displayPart(const DroneRole& role, char* text, size_t size);

    const Traits traits_;
    TampuraString* voices_[kStrings];
};
