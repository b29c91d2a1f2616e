#include "tampura/TampuraGenerator.h"

#include <new>

#include "platform/vector_ops.h"
#include "tampura/ParameterRules.h"
#include "tampura/TSP.h"

TampuraGenerator::TampuraGenerator(long, bool faderEnabled, long version)
    : VstProgramManager(static_cast<VstParameterHandler*>(this)), mixBuffers{nullptr, nullptr},
      quality(2), gaps{}, generalLevel(1.0f), sequencer(new TSP()), descriptors{}, bypass(false),
      vectorSize(0), mixBufferCapacity(0), generalFaderEnabled(faderEnabled), versionText{},
      buildDate("Apr 18 2009 21:33:47")
{
    seedRandomOnce();
    formatVersionText(versionText, sizeof versionText, version);
    for (int k = 0; k < kStrings; ++k)
    {
        strings[k].renderLock = &renderLock;
        totalTuning.listeners.append(&strings[k]);
        sequencer->strings[k] = &strings[k];
        gaps[k] = 1000;
        sequencer->gaps[k] = 1000;
        sequencer->schedule();
    }
    generalLevel = 1.0f;
    fillDescriptors();
}

TampuraGenerator::~TampuraGenerator()
{
    delete[] mixBuffers[0];
    delete[] mixBuffers[1];
    delete sequencer;
    soundFiles.deleteAll();
}

// ---- sound files ----

bool TampuraGenerator::selectFile(long k, const char* fileName)
{
    if (!validString(k))
        return false;
    return selectSoundFile(soundFiles, strings[k], fileName);
}

void TampuraGenerator::activateString(long k)
{
    setOn(k, true);
}

bool TampuraGenerator::selectFileForAll(const char* fileName)
{
    bool any = false;
    for (int k = 0; k < kStrings; ++k)
        any = selectFile(k, fileName) || any;
    return any;
}

void TampuraGenerator::activateAllStrings()
{
    for (int k = 0; k < kStrings; ++k)
        activateString(k);
}

// ---- versions ----

const char* TampuraGenerator::getVersion()
{
    return versionText;
}

const char* TampuraGenerator::getBuildDate()
{
    return buildDate;
}

// ---- switches and levels ----

void TampuraGenerator::reschedule()
{
    std::lock_guard<std::mutex> guard(renderLock);
    sequencer->schedule();
}

void TampuraGenerator::setOn(long k, bool on)
{
    if (!validString(k))
        return;
    strings[k].on = on;
    std::lock_guard<std::mutex> guard(renderLock);
    sequencer->enabled[k] = on;
    sequencer->schedule();
}

bool TampuraGenerator::isOn(long k)
{
    return validString(k) && strings[k].on;
}

void TampuraGenerator::setFader(long k, float level)
{
    if (validString(k))
        strings[k].level = level;
}

void TampuraGenerator::setGeneralFader(float level)
{
    generalLevel = generalFaderEnabled ? level : 1.0f;
}

float TampuraGenerator::getFader(long k)
{
    return validString(k) ? strings[k].level.load() : 0.0f;
}

float TampuraGenerator::getGeneralFader()
{
    return generalLevel;
}

// ---- the pluck cycle ----

void TampuraGenerator::setNoteLength(long k, long ms)
{
    if (!validString(k))
        return;
    const int32_t gap = saturateToInt32(ms);
    gaps[k] = gap;
    std::lock_guard<std::mutex> guard(renderLock);
    sequencer->gaps[k] = gap;
    sequencer->schedule();
}

long TampuraGenerator::getNoteLength(long k)
{
    return validString(k) ? gaps[k] : 0;
}

void TampuraGenerator::setSpeed(long percent)
{
    std::lock_guard<std::mutex> guard(renderLock);
    sequencer->speedFactor = static_cast<float>(percent) * 0.01f;
    sequencer->speedPercent = saturateToInt32(percent);
    sequencer->schedule();
}

long TampuraGenerator::getSpeed()
{
    return sequencer->speedPercent;
}

void TampuraGenerator::setFuzzy(float amount)
{
    std::lock_guard<std::mutex> guard(renderLock);
    sequencer->fuzzy = amount;
    sequencer->fuzzMs = amount * 250.0f;
    sequencer->rescheduleRequested = true;
}

float TampuraGenerator::getFuzzy()
{
    return sequencer->fuzzy;
}

// ---- pitch ----

void TampuraGenerator::setSemitones(long value)
{
    setPartSemitones(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setCents(long value)
{
    setPartCents(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setTenths(long value)
{
    setPartTenths(mainTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setGlobalSemitones(long value)
{
    setPartSemitones(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setGlobalCents(long value)
{
    setPartCents(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setGlobalTenths(long value)
{
    setPartTenths(globalTuning, value, mainTuning, globalTuning, totalTuning);
}

void TampuraGenerator::setStringSemitones(long k, long value)
{
    if (validString(k))
        setOwnSemitones(strings[k], value);
}

void TampuraGenerator::setStringCents(long k, long value)
{
    if (validString(k))
        setOwnCents(strings[k], value);
}

void TampuraGenerator::setStringTenths(long k, long value)
{
    if (validString(k))
        setOwnTenths(strings[k], value);
}

long TampuraGenerator::getStringSemitones(long k)
{
    return validString(k) ? ownSemitones(strings[k]) : 0;
}

long TampuraGenerator::getStringCents(long k)
{
    return validString(k) ? ownCents(strings[k]) : 0;
}

long TampuraGenerator::getStringTenths(long k)
{
    return validString(k) ? ownTenths(strings[k]) : 0;
}

long TampuraGenerator::getSemitones()
{
    return mainTuning.semitones;
}

long TampuraGenerator::getCents()
{
    return parameterToInt(mainTuning.cents);
}

long TampuraGenerator::getTenths()
{
    return mainTuning.tenths;
}

// ---- options ----

void TampuraGenerator::setQuality(long q)
{
    const int32_t v = foldQuality(q);
    quality = v;
    for (TampuraString& s : strings)
        s.player.quality = static_cast<int16_t>(v);
}

long TampuraGenerator::getQuality()
{
    return quality;
}

void TampuraGenerator::prepareBuffers()
{
    for (int k = 0; k < kStrings; ++k)
    {
        TampuraString* s = sequencer->strings[k];
        if (s != nullptr)
            s->player.prepare(static_cast<short>(sequencer->vectorSize),
                              static_cast<float>(sequencer->sampleRate));
    }
    if (mixBufferCapacity < vectorSize)
    {
        delete[] mixBuffers[0];
        delete[] mixBuffers[1];
        mixBuffers[0] = new float[vectorSize];
        mixBuffers[1] = new float[vectorSize];
        mixBufferCapacity = vectorSize;
    }
    if (vectorSize > 0)
    {
        platform::vclear(mixBuffers[0], vectorSize);
        platform::vclear(mixBuffers[1], vectorSize);
    }
}
