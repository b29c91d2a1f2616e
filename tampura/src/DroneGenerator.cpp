#include "tampura/DroneGenerator.h"

#include "platform/vector_ops.h"
#include "toolkit/ParameterRules.h"
#include "toolkit/QualityRules.h"
#include "toolkit/SharedSounds.h"

DroneGenerator::DroneGenerator(const Traits& traits, bool faderEnabled, long version)
    : VstProgramManager(static_cast<VstParameterHandler*>(this)), mixBuffers{nullptr, nullptr},
      quality(2), generalLevel(faderEnabled ? 1.0f : traits.disabledGeneralLevel), bypass(false),
      vectorSize(0), mixBufferCapacity(0), generalFaderEnabled(faderEnabled), versionText{},
      buildDate(traits.buildDate), folders(patch_folders()), traits_(traits), voices_{}
{
    formatVersionText(versionText, sizeof versionText, version);
}

DroneGenerator::~DroneGenerator()
{
    delete[] mixBuffers[0];
    delete[] mixBuffers[1];
    soundFiles.deleteAll();
}

void DroneGenerator::attachString(int k, TampuraString& s)
{
    voices_[k] = &s;
    totalTuning.listeners.append(&s);
}

void DroneGenerator::takeSounds()
{
    for (TampuraString* s : voices_)
        s->takeSound();
}

void DroneGenerator::startHandingSoundsOver()
{
    for (TampuraString* s : voices_)
    {
        s->takeSound();
        s->handSoundsOver();
    }
}

// ---- sound files ----

bool DroneGenerator::selectFile(long k, const char* fileName)
{
    // Samples let go during an earlier vector go now that it has ended.
    retiredSounds.collect();
    if (!validString(k))
        return false;
    return selectSoundFile(soundFiles, voice(k), fileName, folders, retiredSounds);
}

std::unique_ptr<Load> DroneGenerator::soundFileLoad(long k, const char* fileName,
                                                    SoundFileLoad::Take take)
{
    if (!validString(k))
        return nullptr;
    const TampuraSoundFile* held = loadedSoundFile(soundFiles, fileName);
    return std::make_unique<SoundFileLoad>(fileName != nullptr ? fileName : "", folders,
                                           held != nullptr ? held->buffer : nullptr,
                                           samplesPreparation(), std::move(take));
}

bool DroneGenerator::takeLoadedFile(long k, const char* fileName, BufferAudio* samples,
                                    int8_t prepared)
{
    retiredSounds.collect();
    if (!validString(k))
    {
        SharedSounds::giveBack(samples);
        return false;
    }
    // A load that failed changes nothing: its lines have said why, and the string plays
    // on what it had. An empty name is no load: the string has no sound.
    if (samples == nullptr && fileName != nullptr && fileName[0] != '\0')
        return false;
    return takeSoundFile(soundFiles, voice(k), fileName, samples, retiredSounds, prepared);
}

void DroneGenerator::activateString(long k)
{
    setOn(k, true);
}

bool DroneGenerator::selectFileForAll(const char* fileName)
{
    bool any = false;
    for (int k = 0; k < kStrings; ++k)
        any = selectFile(k, fileName) || any;
    return any;
}

void DroneGenerator::activateAllStrings()
{
    for (int k = 0; k < kStrings; ++k)
        activateString(k);
}

// ---- versions ----

const char* DroneGenerator::getVersion()
{
    return versionText;
}

const char* DroneGenerator::getBuildDate()
{
    return buildDate;
}

// ---- switches and levels ----

void DroneGenerator::setOn(long k, bool on)
{
    if (validString(k))
        voice(k).on = on;
}

bool DroneGenerator::isOn(long k)
{
    return validString(k) && voice(k).on;
}

void DroneGenerator::setFader(long k, float level)
{
    if (validString(k))
        voice(k).level = level;
}

float DroneGenerator::getFader(long k)
{
    return validString(k) ? voice(k).level.load() : 0.0f;
}

float DroneGenerator::getGeneralFader()
{
    return generalLevel;
}

// ---- pitch ----

void DroneGenerator::setStringSemitones(long k, long value)
{
    if (validString(k))
        setOwnSemitones(voice(k), value);
}

void DroneGenerator::setStringCents(long k, long value)
{
    if (validString(k))
        setOwnCents(voice(k), value);
}

void DroneGenerator::setStringTenths(long k, long value)
{
    if (validString(k))
        setOwnTenths(voice(k), value);
}

long DroneGenerator::getStringSemitones(long k)
{
    return validString(k) ? ownSemitones(voice(k)) : 0;
}

long DroneGenerator::getStringCents(long k)
{
    return validString(k) ? ownCents(voice(k)) : 0;
}

long DroneGenerator::getStringTenths(long k)
{
    return validString(k) ? ownTenths(voice(k)) : 0;
}

long DroneGenerator::getSemitones()
{
    return mainTuning.semitones;
}

long DroneGenerator::getCents()
{
    return parameterToInt(mainTuning.cents);
}

long DroneGenerator::getTenths()
{
    return mainTuning.tenths;
}

// ---- options ----

void DroneGenerator::setQuality(long q)
{
    const int32_t v = foldQuality(q);
    quality = v;
    for (TampuraString* s : voices_)
        s->player.quality = static_cast<int16_t>(v);
}

long DroneGenerator::getQuality()
{
    return quality;
}

void DroneGenerator::prepareMixBuffers()
{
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
