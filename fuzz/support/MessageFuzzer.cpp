#include "MessageFuzzer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Check.h"
#include "Console.h"
#include "host/runtime.h"
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

namespace fuzzsupport
{

namespace
{

const double kRates[] = {44100.0, 48000.0, 22050.0, 96000.0, 8000.0, 192000.0};
// The last is more than the players can count and must be refused.
const long kVectorSizes[] = {64, 1, 3, 256, 1024, 4096, 40000};
// Samples rendered at most per input: a vector after each message up to the first
// bound, after each blank line (an input asking for time to pass) up to the second.
// Beyond them messages come without vectors between them, so that long inputs stay
// quick; rendering is most of an input's time, and the strings play on from one
// input to the next all the same.
const long kRenderedAfterMessages = 1024;
const long kRenderedPerInput = 4096;
// The samples an inlet is fed for each vector: the longest vector of the table that the
// players take (longer vectors go on with silence).
const std::size_t kToneSamples = 4096;

template <class T, std::size_t N> const T& pick(const T (&table)[N], const std::string& word)
{
    return table[std::strtoul(word.c_str(), nullptr, 10) % N];
}

// Small sounds of every kind the strings read, and some they refuse.
void writeSounds(const testsupport::TempFolder& folder)
{
    using namespace testsupport;
    const auto wave = [](int channel, int frame)
    { return std::sin(0.05f * static_cast<float>(frame * (channel + 1))); };
    writeWave(folder.file("mono.wav"), 600, 1, wave);
    writeWave(folder.file("stereo.wav"), 300, 2, wave);
    writeWave(folder.file("empty.wav"), 0, 1, wave);
    writeAiff(folder.file("mono.aif"), 500, 1, wave);
    writeAiff(folder.file("stereo.aiff"), 200, 2, wave, 22050);
    writeAiff(folder.file("three.aif"), 100, 3, wave);
    writeSpcmi(folder.file("mono.spcmi"), ramp(400));
    writeSpcmi(folder.file("stereo.spcmi"), constant(300, 0.5f), ramp(300), 48000.0f);
    writeFile(folder.file("bad.wav"), Bytes().text("RIFF....WAVEjunk"));
}

t_atom argument(const std::string& word, const testsupport::TempFolder& sounds)
{
    if (word[0] == '@')
        return host::sym_atom(sounds.file(word.substr(1)).c_str());
    if (word == "nan")
        return host::float_atom(std::numeric_limits<double>::quiet_NaN());
    if (word == "inf")
        return host::float_atom(std::numeric_limits<double>::infinity());
    if (word == "-inf")
        return host::float_atom(-std::numeric_limits<double>::infinity());
    return host::word_atom(word);
}

} // namespace

MessageFuzzer::MessageFuzzer(const std::string& className, int signalOutlets, int signalInlets,
                             const std::string& bundles)
    : className_(className), signalOutlets_(signalOutlets), signalInlets_(signalInlets)
{
    quietConsole();
    quietStandardError();
    quietStandardOutput();
    writeSounds(sounds_);
    host::add_bundle_path(bundles.c_str());
    make({});
    host::dsp_start(kRates[0], kVectorSizes[0]);
    clearConsole();
}

void MessageFuzzer::run(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    long rendered = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> words = host::split_words(text.substr(start, end - start));
        start = end + 1;
        if (!words.empty() && words[0][0] == '~')
            steer(words);
        else if (!words.empty())
            deliver(words);
        if (rendered < (words.empty() ? kRenderedPerInput : kRenderedAfterMessages))
        {
            host::dsp_tick();
            rendered += host::vector_size();
        }
    }
    host::run_scheduler();
    host::outlet_log_clear();
    clearConsole();
    // The object carries its state into the next input; the host starts it afresh.
    host::set_disabled(object_, false);
    if (fed_)
    {
        feedTone();
        fed_ = false;
    }
    if (host::sample_rate() != kRates[0] || host::vector_size() != kVectorSizes[0])
    {
        host::dsp_stop();
        host::dsp_start(kRates[0], kVectorSizes[0]);
    }
}

bool MessageFuzzer::atoms(const std::vector<std::string>& words, std::vector<t_atom>& out) const
{
    out.clear();
    for (const std::string& word : words)
    {
        if (word.find('/') != std::string::npos)
            return false;
        out.push_back(argument(word, sounds_));
    }
    return true;
}

void MessageFuzzer::deliver(const std::vector<std::string>& words)
{
    std::vector<t_atom> message;
    if (!atoms(words, message))
        return;
    // A message that starts with a number is an int, a float or a list, as in a patch.
    std::string selector = words[0];
    if (message[0].a_type == A_SYM)
        message.erase(message.begin());
    else
        selector = message.size() > 1 ? "list" : message[0].a_type == A_LONG ? "int" : "float";
    host::send(object_, selector, message);
}

// The object goes with the patcher that holds it, and with whatever it built there.
void MessageFuzzer::make(const std::vector<std::string>& arguments)
{
    std::vector<t_atom> args;
    if (!atoms(arguments, args))
        return;
    if (patcher_ != nullptr)
        host::free_object(patcher_);
    patcher_ = host::new_object("patcher");
    FUZZ_CHECK(patcher_ != nullptr);
    object_ = host::new_object(className_, args, patcher_);
    if (object_ == nullptr) // arguments it does not take
        object_ = host::new_object(className_, {}, patcher_);
    FUZZ_CHECK(object_ != nullptr);
    for (int j = 0; j < signalOutlets_; ++j)
        host::probe_outlet(object_, j);
    feedTone();
}

void MessageFuzzer::feedTone()
{
    static const std::vector<float> tone = []
    {
        std::vector<float> t(kToneSamples);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = 0.5f * std::sin(0.03f * static_cast<float>(i));
        return t;
    }();
    for (int k = 0; k < signalInlets_; ++k)
        host::feed_inlet(object_, k, tone);
}

void MessageFuzzer::steer(const std::vector<std::string>& words)
{
    const std::string first = words.size() > 1 ? words[1] : "0";
    const std::string second = words.size() > 2 ? words[2] : "0";
    if (words[0] == "~dsp")
    {
        host::dsp_stop();
        host::dsp_start(pick(kRates, first), pick(kVectorSizes, second));
    }
    else if (words[0] == "~mute")
    {
        host::set_disabled(object_, first != "0");
    }
    else if (words[0] == "~in")
    {
        const int inlet = static_cast<int>(std::strtoul(first.c_str(), nullptr, 10) %
                                           static_cast<unsigned long>(host::inlet_count(object_)));
        const auto value = static_cast<float>(std::strtod(second.c_str(), nullptr));
        host::feed_inlet(object_, inlet, std::vector<float>(kToneSamples, value));
        fed_ = true;
    }
    else if (words[0] == "~new")
    {
        const bool running = host::dsp_running();
        const double rate = host::sample_rate();
        const long vector = host::vector_size();
        host::dsp_stop();
        make(std::vector<std::string>(words.begin() + 1, words.end()));
        if (running)
            host::dsp_start(rate, vector);
    }
}

} // namespace fuzzsupport
