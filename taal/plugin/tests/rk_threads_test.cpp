// Selections and settings sent from several message threads while another renders:
// every request taken names a taal and one of its phrases, every vector is whole, and
// every report arrives with the atoms it was made with.
#include <gtest/gtest.h>
#include <testsupport/Threads.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "RkDefinitions.h"
#include "host/runtime.h"
#include "rk_tilde.h"
#include "taal/BeatListener.h"
#include "taal/DefinitionLists.h"
#include "taal/RKI.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"

namespace
{

const int kN = 64;
const char* const kTaals[] = {"T-One-Basic", "T-Free-Loose", "T-Tail-Mixed", "T-Empty-None",
                              "T-Nope-X"};
const char* const kPrograms[] = {"T-One-Basic-Slow", "T-Free-Loose-Held", "T-Nope-X"};

bool isPhraseOf(const RKxTL* taal, const TaalPhrase* phrase)
{
    return taal != nullptr && phrase != nullptr && taal->getPhrase(phrase->index) == phrase;
}

// Checks every report as it comes, on whichever thread.
class CheckingListener : public BeatListener
{
public:
    void beat(int beatNumber, const char*, t_symbol**, const char* label) override
    {
        if (beatNumber < 1 || beatNumber > 4 || label == nullptr)
            ++wrong;
    }
    void stop() override {}
    void taalChanged(RKxTL* taal, TaalPhrase* phrase) override
    {
        if (!isPhraseOf(taal, phrase))
            ++wrong;
    }

    std::atomic<int> wrong{0};
};

TEST(RkThreads, TwoMessageThreadsSelectWhileTheEngineRenders)
{
    host::set_console_echo({});
    rktest::useTestDefinitions();
    RKI engine;
    CheckingListener listener;
    engine.setListener(&listener);
    engine.startSignals(44100.0f, kN);
    engine.setBypass(false);

    auto selecting = [&engine]
    {
        for (int i = 0; i < 3000; ++i)
        {
            engine.selectTaal(kTaals[i % 5]);
            engine.selectPhrase(i % 4);
        }
    };
    auto setting = [&engine]
    {
        for (int i = 0; i < 3000; ++i)
        {
            engine.setTempo(static_cast<float>(20 + i % 600));
            engine.setProgram(kPrograms[i % 3]);
            engine.setTranspositionCents(i % 50);
            engine.setInstrumentSemitones(0, i % 3);
            engine.setInstrumentFader(i % 9, 0.5f);
            engine.setQuality(i % 3);
            if (i % 100 == 0)
                engine.restart();
        }
    };
    std::vector<float> mix(kN), status(kN);
    float* signals[2] = {mix.data(), status.data()};
    const testsupport::Rendered r = testsupport::renderWhileSending(
        {selecting, setting},
        [&]
        {
            engine.process(signals);
            const RKxP& player = engine.generator->player;
            if (player.phrase.load() != nullptr && !isPhraseOf(player.taal, player.phrase))
                return false;
            if (status[0] != 1.0f && status[0] != 3.0f)
                return false;
            for (float m : mix)
                if (!std::isfinite(m) || (status[0] == 3.0f && m != 0.0f))
                    return false;
            return true;
        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
    EXPECT_EQ(listener.wrong, 0);
}

// Three message threads on one rk~ while the host's audio thread renders and its
// scheduler sends the reports.
TEST(RkThreads, ThreeMessageThreadsOnOneObjectWhileItPlays)
{
    host::set_console_echo({});
    rktest::useTestDefinitions();
    ASSERT_TRUE(host::load_module("rk~", rk_setup));
    t_object* x = host::new_object("rk~");
    ASSERT_NE(x, nullptr);
    host::probe_outlet(x, 0);
    host::probe_outlet(x, 1);
    host::send(x, "b", {host::long_atom(0)});
    host::dsp_start(44100.0, kN);

    auto selecting = [x]
    {
        for (int i = 0; i < 1000; ++i)
        {
            host::send(x, "st", {host::sym_atom(rktest::letterPairs(kTaals[i % 5]).c_str())});
            host::send(x, "sph", {host::long_atom(i % 3)});
        }
    };
    auto setting = [x]
    {
        for (int i = 0; i < 1000; ++i)
        {
            host::send(x, "sb", {host::float_atom(100.0 + i % 400)});
            host::send(x, "spg", {host::sym_atom(kPrograms[i % 3])});
            host::send(x, "r");
        }
    };
    auto levelling = [x]
    {
        for (int i = 0; i < 1000; ++i)
        {
            host::send(x, "ffs", {host::long_atom(i % 9), host::float_atom(0.5)});
            host::send(x, "sf", {host::float_atom(i % 2 ? 1.0 : 0.5)});
            host::send(x, "nsfgt", {host::long_atom(i % 3)});
            host::send(x, "oofi", {host::long_atom(i % 9), host::long_atom(1)});
            host::send(x, "q", {host::long_atom(i % 3)});
        }
    };
    const testsupport::Rendered r =
        testsupport::playWhileSending({selecting, setting, levelling},
                                      [x]
                                      {
                                          const float s = host::outlet_vector(x, 1)[0];
                                          const float* mix = host::outlet_vector(x, 0);
                                          for (long i = 0; i < kN; ++i)
                                              if (!std::isfinite(mix[i]))
                                                  return false;
                                          return s == 1.0f || s == 3.0f;
                                      });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";

    const std::vector<std::string> names(std::begin(kTaals), std::begin(kTaals) + 3);
    int wrong = 0;
    for (const host::OutletMessage& m : host::outlet_log(x, 5))
    {
        const bool known = m.atoms.size() == 8 && m.atoms[0].a_type == A_SYM &&
                           std::find(names.begin(), names.end(),
                                     std::string(m.atoms[0].a_w.w_sym->s_name)) != names.end();
        wrong += known ? 0 : 1;
    }
    for (const host::OutletMessage& m : host::outlet_log(x, 4))
        wrong += m.atoms.size() == 2 && m.atoms[1].a_type == A_SYM ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(host::outlet_log(x, 5).empty());
    host::dsp_stop();
    host::free_object(x);
}

// Three message threads switch two rk~ objects, which share their strokes, from taal
// to taal while the host renders: the strokes are loaded and let go on the message
// threads only, and once both objects are gone no stroke is counted or kept.
TEST(RkThreads, ThreeMessageThreadsSwitchTaalsOfTwoObjectsWhileTheyPlay)
{
    host::set_console_echo({});
    rktest::useTestDefinitions();
    ASSERT_TRUE(host::load_module("rk~", rk_setup));
    t_object* objects[] = {host::new_object("rk~"), host::new_object("rk~")};
    for (t_object* x : objects)
    {
        ASSERT_NE(x, nullptr);
        host::probe_outlet(x, 0);
        host::probe_outlet(x, 1);
        host::send(x, "b", {host::long_atom(0)});
        host::send(x, "sb", {host::float_atom(400.0)});
    }
    host::dsp_start(44100.0, kN);

    auto switching = [&objects](int first)
    {
        return [&objects, first]
        {
            for (int i = first; i < first + 600; ++i)
            {
                t_object* x = objects[i % 2];
                switch (i % 3)
                {
                case 0:
                    host::send(x, "st",
                               {host::sym_atom(rktest::letterPairs(kTaals[i % 5]).c_str())});
                    break;
                case 1:
                    host::send(x, "sph", {host::long_atom(i % 4)});
                    break;
                default:
                    host::send(x, "spg", {host::sym_atom(kPrograms[i % 3])});
                    break;
                }
            }
        };
    };
    const testsupport::Rendered r = testsupport::playWhileSending(
        {switching(0), switching(1), switching(2)},
        [&objects]
        {
            for (t_object* x : objects)
            {
                const float s = host::outlet_vector(x, 1)[0];
                const float* mix = host::outlet_vector(x, 0);
                for (long i = 0; i < kN; ++i)
                    if (!std::isfinite(mix[i]) || std::fabs(mix[i]) > 1.0f)
                        return false;
                if (s != 1.0f && s != 3.0f)
                    return false;
            }
            return true;
        });
    EXPECT_EQ(r.broken, 0) << "of " << r.vectors << " vectors";
    for (t_object* x : objects)
        EXPECT_FALSE(host::outlet_log(x, 5).empty());
    host::dsp_stop();
    for (t_object* x : objects)
        host::free_object(x);

    int kept = 0;
    forEachItem<Tap>(RKI::getTaalBook()->taps,
                     [&kept](Tap* tap) { kept += tap->useCount != 0 || tap->sound != nullptr; });
    EXPECT_EQ(kept, 0);
}

} // namespace
