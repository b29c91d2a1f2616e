/*
 * Drives the peak meter through a small object class registered with the test host. peaks_measure
 * takes the peaks of the output vectors into the engine and schedules a list, run_scheduler then
 * sends it, and lists() reads it back from the outlet log. Besides the engine's peaks, the meter
 * keeps a flag for a silent list already sent; it belongs to the module and not to one object, so
 * it carries over between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/runtime.h"
#include "toolkit/PeakMeter.h"

namespace
{

struct FakeEngine : PeakManager
{
    short getChannelCount() override { return channels; }
    long getVectorSize() override { return vectorSize; }
    float* getPeaks() override { return peaks; }
    bool isActive() override { return active; }

    short channels = 2;
    long vectorSize = 4;
    float peaks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool active = true;
};

struct t_meter
{
    MeteredObject m;
};

t_class* meter_class = nullptr;

void* meter_new()
{
    t_meter* x = static_cast<t_meter*>(newobject(meter_class));
    z_dsp_setup(&x->m.ob, 0);
    x->m.outlets[1] = listout(x); // made first: the rightmost
    x->m.outlets[0] = outlet_new(x, nullptr);
    // Resets the module's flag, so a test does not inherit it from the one before.
    peaks_init();
    return x;
}

void meter_free(t_meter* x)
{
    z_dsp_free(&x->m.ob);
}

void meter_clearpeaks(t_meter* x)
{
    peaks_clear(&x->m);
}

int meter_main()
{
    // setup comes first, because the calls after it add their methods to the class it has just
    // made.
    setup(&meter_class, meter_new, meter_free, sizeof(t_meter), nullptr, A_NOTHING);
    addmess(meter_clearpeaks, "clearpeaks", A_NOTHING);
    z_add_signalmethod();
    return 0;
}

class PeakMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo(nullptr);
        ASSERT_TRUE(host::load_module("metertest", meter_main));
        object = host::new_object("metertest");
        ASSERT_NE(object, nullptr);
        meter = reinterpret_cast<t_meter*>(object);
        // meter_new sets no engine, so the fixture connects its own here, before anything is
        // measured.
        meter->m.engine = &engine;
        host::outlet_log_clear();
    }

    // What the list outlet sent since the last call, one text per list.
    std::vector<std::string> lists()
    {
        std::vector<std::string> out;
        for (const host::OutletMessage& message : host::outlet_log(object, 1))
            out.push_back(std::string(message.selector->s_name) + " " +
                          host::atoms_text(message.atoms));
        host::outlet_log_clear();
        return out;
    }

    void measure()
    {
        // Measuring only schedules the list; without the run below, nothing would reach the
        // outlet.
        peaks_measure(&meter->m, &engine, outputs);
        EXPECT_EQ(host::scheduled_count(), 1);
        host::run_scheduler();
    }

    FakeEngine engine;
    t_object* object = nullptr;
    t_meter* meter = nullptr;
    // One row per output, as long as vectorSize. The peaks are 1 (from the -1, so the sign is
    // dropped), 0.001, 2 and 0, which the meter shows as 0, -120, 20 and -70.
    float out[4][4] = {{0.5f, -1.0f, 0.25f, 0.0f},
                       {0.0f, 0.001f, -0.001f, 0.0f},
                       {2.0f, 0.0f, 0.0f, 0.0f},
                       {0.0f, 0.0f, 0.0f, 0.0f}};
    float* outputs[4] = {out[0], out[1], out[2], out[3]};
};

} // namespace

TEST_F(PeakMeterTest, MeasuresTwoOrFourOutputs)
{
    measure();
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks 0 -120"}));
    EXPECT_TRUE(host::outlet_log(object, 0).empty());

    engine.channels = 4;
    measure();
    EXPECT_EQ(engine.peaks[2], 2.0f);
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks 0 -120 20 -70"}));
}

TEST_F(PeakMeterTest, OtherChannelCountsSendTheStoredPeaks)
{
    engine.peaks[0] = 0.5f;
    engine.peaks[1] = 0.5f;
    engine.peaks[2] = 0.5f;
    // The outputs are not measured for 0 or 3 channels, or the first value would be 0 and not the
    // -12 of the stored 0.5. The count still sets the length of the list: two values for 0, four
    // for 3.
    engine.channels = 0; // as after construction: output mode 0
    measure();
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks -12 -12"}));
    engine.channels = 3;
    measure();
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks -12 -12 -12 -70"}));
}

TEST_F(PeakMeterTest, AnInactiveEngineStopsTheListsAndClearPeaksSendsSilence)
{
    engine.peaks[0] = 1.0f;
    engine.active = false;
    measure();
    // The stored peaks are zeroed although no list goes out.
    EXPECT_EQ(engine.peaks[0], 0.0f);
    EXPECT_TRUE(lists().empty());

    ASSERT_TRUE(host::send(object, "clearpeaks"));
    EXPECT_TRUE(lists().empty()); // only from the scheduler
    host::run_scheduler();
    // Four values are sent although the engine has two channels and is inactive.
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks -70 -70 -70 -70"}));
}

TEST_F(PeakMeterTest, NoEngineSendsNothing)
{
    meter->m.engine = nullptr;
    // Called directly, since the scheduler is not needed to show that a null engine ends the call
    // before a list is sent.
    peaks_out(&meter->m, nullptr, 0, nullptr);
    EXPECT_TRUE(lists().empty());
}

TEST_F(PeakMeterTest, ADisabledObjectSendsTheSilentListOnce)
{
    measure(); // a live list clears the silent-sent flag
    lists();
    host::set_disabled(object, true);
    // Calling peaks_out without the scheduler makes each pass show one step of the flag.
    for (int i = 0; i < 3; ++i)
        peaks_out(&meter->m, nullptr, 0, nullptr);
    // The flag is cleared by the second call, so the third sends again.
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks -70 -70 -70 -70", "peaks 0 -120",
                                                 "peaks -70 -70 -70 -70"}));

    peaks_init(); // a new object of the module counts the silent list as sent
    peaks_out(&meter->m, nullptr, 0, nullptr);
    EXPECT_EQ(lists(), (std::vector<std::string>{"peaks 0 -120"}));
}

TEST_F(PeakMeterTest, FreeingTheObjectCancelsItsPendingList)
{
    peaks_measure(&meter->m, &engine, outputs);
    // meter_free does nothing but call z_dsp_free, so dropping the pending list does not depend on
    // code of the object's own. A list left behind would run with a freed object.
    host::free_object(object);
    EXPECT_EQ(host::scheduled_count(), 0);
    EXPECT_EQ(host::run_scheduler(), 0);
}
