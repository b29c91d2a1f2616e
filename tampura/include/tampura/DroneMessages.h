// What the drone plug-ins share of a patch's messages: the checks they make first,
// with the console error that names the object and the message, and the adapter's
// forwarders to its generator, each message handled whole before the next.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "host/signals.h"
#include "tampura/OneAtATime.h"
#include "toolkit/Loads.h"

class BufferAudio;

// A string number from 0 to 4; any other gives "OBJECT: MESSAGE: no string K".
bool stringNumberOk(const char* object, const char* message, long k);
// A level within the bound of every level (toolkit/LevelBound.h), so that one bad
// value cannot make every later sample NaN or infinite; else a console error.
bool levelOk(const char* object, const char* message, double level);
// A gain within the bound (NaN and gains below 0 are 0); else a console error.
bool gainOk(const char* object, const char* message, double gain);
// A vector size the players can count, 1 to 32767; any other gives
// "OBJECT: vector size N is not 1 to 32767".
bool vectorSizeOk(const char* object, long n);

// Why a drone's generator plays nothing, for its "whysilent" method: bypassed, no
// string on, no sound on the strings that are on, level 0. Only the strings' own
// state is read, never their samples, which a message thread may be letting go.
template <class Generator> void tellSilence(const Generator& g, char* why, long size)
{
    if (g.bypass)
        add_silence_reason(why, size, "bypassed");
    bool on = false, sound = false, level = false;
    for (const auto& s : g.strings)
        if (s.on)
        {
            on = true;
            if (s.player.buffer != nullptr)
            {
                sound = true;
                level = level || s.level != 0.0f;
            }
        }
    if (!on)
        add_silence_reason(why, size, "no string on");
    else if (!sound)
        add_silence_reason(why, size, "no sound on the strings that are on");
    else if (!level || g.generalLevel == 0.0f)
        add_silence_reason(why, size, "level 0");
}

// The messages every drone adapter forwards to its generator, a DroneGenerator; the
// adapter adds its own. Messages come from several threads: the generator is held for
// one at a time, by a lock the audio thread never takes.
template <class Generator> class DroneMessages
{
public:
    explicit DroneMessages(Generator* g) : generator(g) {}
    DroneMessages(const DroneMessages&) = delete;
    DroneMessages& operator=(const DroneMessages&) = delete;

    // String k's sound is read on the module's loader: a live host goes on playing what
    // the string has until it is read; an offline host has it read before this returns.
    void selectFile(long k, const char* name)
    {
        std::unique_ptr<Load> load = message()->soundFileLoad(
            k, name,
            [this, k](const std::string& file, BufferAudio* samples, int8_t prepared)
            { message()->takeLoadedFile(k, file.c_str(), samples, prepared); });
        loads.request(static_cast<int>(k), std::move(load));
    }
    // Message side: the strings take up the sounds read since.
    void finishLoads() { loads.finish(); }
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
    // A single value, read at the next vector: no need to wait for other messages.
    bool setBypass(bool bypass)
    {
        generator->bypass = bypass;
        return true;
    }

    Generator* generator;
    Loads loads; // the strings' sound files, one key a string

protected:
    OneAtATime<Generator> message() { return {messageLock_, generator}; }

private:
    std::mutex messageLock_;
};
