// A plug-in object loaded from its bundle and driven as a patch drives it: messages
// as box texts, constant signals fed to inlets, what the outlets sent.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "testsupport/Console.h"

namespace utilitytest
{

using testsupport::errorLines;

const long kVector = 64;

class PluginBox
{
public:
    explicit PluginBox(const std::string& className)
    {
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object(className);
    }
    ~PluginBox()
    {
        host::dsp_stop();
        if (x != nullptr)
            host::free_object(x);
    }
    PluginBox(const PluginBox&) = delete;
    PluginBox& operator=(const PluginBox&) = delete;

    // "fader 2 0.5": false, with a console error, when the object lacks the message.
    bool send(const std::string& text)
    {
        std::vector<std::string> words = host::split_words(text);
        const std::string selector = words.front();
        words.erase(words.begin());
        return host::send(x, selector, host::words_atoms(words));
    }
    void sendAll(const std::vector<std::string>& messages)
    {
        for (const std::string& m : messages)
            EXPECT_TRUE(send(m)) << m;
    }
    // Signal outlets 0 .. count - 1 count as connected.
    void probe(int count)
    {
        for (int k = 0; k < count; ++k)
            host::probe_outlet(x, k);
    }
    // The inlet carries value in every sample of every following vector.
    void feed(int inlet, float value)
    {
        host::feed_inlet(x, inlet, std::vector<float>(kVector, value));
    }
    // Signal outlets 0 .. count - 1 in their last vector, each as its value when all
    // its samples agree, else NaN.
    std::vector<float> outputs(int count) const
    {
        std::vector<float> values;
        for (int k = 0; k < count; ++k)
        {
            const float* v = host::outlet_vector(x, k);
            float value = v[0];
            for (long i = 1; i < kVector; ++i)
                if (v[i] != v[0])
                    value = NAN;
            values.push_back(value);
        }
        return values;
    }
    // What an outlet sent, one row of integers per message.
    std::vector<std::vector<long>> sent(int outlet) const
    {
        std::vector<std::vector<long>> rows;
        for (const host::OutletMessage& m : host::outlet_log(x, outlet))
        {
            std::vector<long> row;
            for (const t_atom& a : m.atoms)
                row.push_back(atom_getlong(&a));
            rows.push_back(row);
        }
        return rows;
    }

    t_object* x;
};

// A test whose console lines are recorded but not echoed.
struct QuietConsoleTest : testing::Test
{
    void SetUp() override { host::set_console_echo({}); }
};

inline void ticks(long n)
{
    for (long i = 0; i < n; ++i)
        host::dsp_tick();
}

} // namespace utilitytest
