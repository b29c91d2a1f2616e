#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/runtime.h"
#include "platform/bundles.h"

namespace
{

const std::string kBundles = HOST_TEST_BUNDLES;

class Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo(nullptr);
        host::add_bundle_path(kBundles);
        ASSERT_TRUE(host::load_bundle(kBundles + "/hosttest~"));
        host::console_clear();
    }

    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto& line : host::console_lines())
            out.push_back(line.text);
        host::console_clear();
        return out;
    }

    std::string last_error()
    {
        std::string text;
        for (const auto& line : host::console_lines())
            if (line.kind == host::ConsoleLine::Error)
                text = line.text;
        return text;
    }
};

} // namespace

// A box's words are the runs between blanks, tabs, newlines and carriage returns; any
// other byte, a NUL too, belongs to a word.
TEST(HostWords, WordsAreTheRunsBetweenBlanks)
{
    const struct
    {
        std::string text;
        std::vector<std::string> words;
    } rows[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"sf", {"sf"}},
        {"  sf 1\t\t2.5\r\n", {"sf", "1", "2.5"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(host::split_words(row.text), row.words) << row.text;
}

TEST_F(Host, CreationArgumentsTakeTheirDefaults)
{
    ASSERT_NE(host::new_object("hosttest~"), nullptr);
    ASSERT_NE(host::new_object("hosttest~ 7 seven"), nullptr);
    ASSERT_NE(host::new_object("hosttest~ 2.9"), nullptr); // a float for a long truncates
    EXPECT_EQ(texts(), (std::vector<std::string>{"new 0 ''", "new 7 'seven'", "new 2 ''"}));
}

TEST_F(Host, MessagesAreConvertedToTheRegisteredTypes)
{
    t_object* x = host::new_object("hosttest~");
    texts();
    using host::float_atom;
    using host::long_atom;
    using host::sym_atom;
    struct Case
    {
        const char* selector;
        std::vector<t_atom> args;
        const char* expected;
    } cases[] = {
        {"typed", {long_atom(3), float_atom(0.5), sym_atom("a")}, "typed 3 0.5 a"},
        {"typed", {float_atom(3.75), long_atom(2), sym_atom("b")}, "typed 3 2 b"},
        {"typed", {}, "typed 0 0 "},
        {"defaults", {}, "defaults 0 0 ''"},
        {"defaults", {long_atom(5), long_atom(2), sym_atom("x")}, "defaults 5 2 'x'"},
        {"defaults", {float_atom(-1.5), float_atom(0.25)}, "defaults -1 0.25 ''"},
        {"gimme", {long_atom(1), sym_atom("y"), float_atom(2)}, "gimme gimme 3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(host::send(x, c.selector, c.args)) << c.expected;
        auto lines = texts();
        ASSERT_EQ(lines.size(), 1u) << c.expected;
        EXPECT_EQ(lines[0], c.expected);
    }
}

TEST_F(Host, BadMessagesAreReportedAndNotDelivered)
{
    t_object* x = host::new_object("hosttest~");
    texts();
    EXPECT_FALSE(host::send(x, "nosuch", {host::long_atom(1)}));
    EXPECT_EQ(last_error(), "hosttest~: no method for 'nosuch'");
    host::console_clear();
    EXPECT_FALSE(host::send(x, "typed", {host::sym_atom("a")}));
    EXPECT_EQ(last_error(), "hosttest~: typed: argument 1 must be a number");
    host::console_clear();
    // The mismatched registration was refused at set-up, so the message is unknown.
    EXPECT_FALSE(host::send(x, "mismatch", {host::sym_atom("a")}));
    EXPECT_FALSE(host::send(x, "dsp")); // only the host itself calls dsp
}

TEST_F(Host, OutletsLieLeftOfThoseMadeBefore)
{
    t_object* x = host::new_object("hosttest~");
    ASSERT_EQ(host::outlet_count(x), 3);
    EXPECT_TRUE(host::outlet_is_signal(x, 0));
    EXPECT_FALSE(host::outlet_is_signal(x, 1));
    host::send(x, "int", {host::long_atom(41)});
    auto ints = host::outlet_log(x, 1);
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_STREQ(ints[0].selector->s_name, "int");
    EXPECT_EQ(ints[0].atoms[0].a_w.w_long, 42);
}

TEST_F(Host, MessageConnectionsDeliverAtOnce)
{
    t_object* a = host::new_object("hosttest~");
    t_object* b = host::new_object("hosttest~");
    ASSERT_TRUE(host::connect(a, 1, b, 0));
    host::send(a, "int", {host::long_atom(1)}); // a sends 2 to b, which sends 3
    auto log = host::outlet_log(b, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].atoms[0].a_w.w_long, 3);
    EXPECT_FALSE(host::connect(a, 3, b, 0));
    EXPECT_FALSE(host::connect(a, 0, b, 2));
}

TEST_F(Host, AnObjectFreedWhileAMessageIsDeliveredGetsNoMore)
{
    t_object* a = host::new_object("hosttest~");
    t_object* b = host::new_object("hosttest~");
    t_object* c = host::new_object("hosttest~");
    ASSERT_TRUE(host::connect(a, 1, b, 0));
    ASSERT_TRUE(host::connect(a, 1, c, 0));
    t_atom victim;
    atom_setobj(&victim, c);
    host::send(b, "victim", {victim});
    texts();
    host::send(a, "int", {host::long_atom(1)}); // b frees c before a's int reaches it
    EXPECT_EQ(host::outlet_log(b, 1).size(), 1u);
    EXPECT_EQ(texts(), std::vector<std::string>{"free"});
}

// Freeing visits only the objects connected to the one freed, so each side must forget
// the other, a connection made twice and one to itself included.
TEST_F(Host, AFreedObjectLeavesNoConnectionOnEitherSide)
{
    t_object* a = host::new_object("hosttest~");
    t_object* b = host::new_object("hosttest~");
    t_object* c = host::new_object("hosttest~");
    t_object* self = host::new_object("hosttest~");
    ASSERT_TRUE(host::connect(a, 1, b, 0));
    ASSERT_TRUE(host::connect(a, 1, b, 0));
    ASSERT_TRUE(host::connect(b, 1, c, 0));
    ASSERT_TRUE(host::connect(self, 1, self, 0));
    host::free_object(self);
    host::free_object(b);
    ASSERT_TRUE(host::connect(a, 1, c, 0));
    host::send(a, "int", {host::long_atom(1)}); // reaches c alone, once
    auto log = host::outlet_log(c, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].atoms[0].a_w.w_long, 3);
    host::free_object(a);
    host::free_object(c);
}

TEST_F(Host, SchedulerKeepsOrderAndAtomPointers)
{
    t_object* x = host::new_object("hosttest~");
    host::send(x, "later", {host::long_atom(1)});
    host::send(x, "later", {host::long_atom(2)});
    EXPECT_EQ(host::scheduled_count(), 2);
    EXPECT_EQ(host::run_scheduler(), 2);
    auto log = host::outlet_log(x, 2);
    ASSERT_EQ(log.size(), 2u);
    // Both calls share the module's atom array, so both see its latest value.
    EXPECT_STREQ(log[0].selector->s_name, "tick");
    EXPECT_EQ(log[0].atoms[0].a_w.w_long, 2);
    EXPECT_EQ(log[1].atoms[0].a_w.w_long, 2);
}

TEST_F(Host, FreeingAnObjectCancelsItsCalls)
{
    t_object* x = host::new_object("hosttest~");
    t_object* y = host::new_object("hosttest~");
    host::send(x, "later", {host::long_atom(1)});
    host::send(y, "later", {host::long_atom(1)});
    host::free_object(x);
    EXPECT_EQ(host::run_scheduler(), 1);
    EXPECT_EQ(host::outlet_log(y, 2).size(), 1u);
}

TEST_F(Host, DspGivesInletsThenOutletsWithCounts)
{
    t_object* source = host::new_object("hosttest~");
    t_object* x = host::new_object("hosttest~");
    ASSERT_TRUE(host::connect(source, 0, x, 1));
    host::probe_outlet(x, 0);
    texts();
    host::dsp_start(48000, 8);
    auto lines = texts();
    // The source runs first: nothing reaches it and its outlet feeds x.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "dsp 0 0 1 n=8 sr=48000");
    EXPECT_EQ(lines[1], "dsp 0 1 1 n=8 sr=48000");

    host::dsp_tick();
    // source: 1 * (0 + 0 + 1) = 1; x: 1 * (0 + 1 + 1) = 2
    const float* out = host::outlet_vector(x, 0);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], 2.0f);
    host::dsp_stop();
}

// A host that orders the signal graph itself sets up and runs one object at a time,
// with the counts it gives and the vectors it fills.
TEST_F(Host, OneObjectIsSetUpAndRunAlone)
{
    t_object* x = host::new_object("hosttest~");
    t_object* message_object = host::new_object("print");
    EXPECT_EQ(host::signal_inlets(x), 2);
    EXPECT_EQ(host::signal_inlets(message_object), -1);
    EXPECT_FALSE(host::dsp_prepare(message_object, 44100, 8, {}));
    const std::vector<std::string> messages = host::class_messages("hosttest~");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "gain"), messages.end());
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "dsp"), messages.end());

    texts();
    ASSERT_TRUE(host::dsp_prepare(x, 48000, 8, {1, 0, 1}));
    EXPECT_EQ(texts(), std::vector<std::string>{"dsp 1 0 1 n=8 sr=48000"});
    host::send(x, "gain", {host::float_atom(2.0)});
    std::fill(host::inlet_vector(x, 0), host::inlet_vector(x, 0) + 8, 0.5f);
    EXPECT_EQ(host::inlet_vector(x, 2), nullptr);
    host::dsp_perform(x);
    const float* out = host::signal_outlet_vector(x, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(8, 2.0f * (0.5f + 1.0f)));
    // A new set-up of another size replaces the old one, its inlets silent.
    ASSERT_TRUE(host::dsp_prepare(x, 44100, 16, {0, 0, 1}));
    host::dsp_perform(x);
    EXPECT_EQ(
        std::vector<float>(host::signal_outlet_vector(x, 0), host::signal_outlet_vector(x, 0) + 16),
        std::vector<float>(16, 2.0f));
}

TEST_F(Host, SignalsIntoOneInletAreSummedAndFeedsCount)
{
    t_object* a = host::new_object("hosttest~");
    t_object* b = host::new_object("hosttest~");
    t_object* x = host::new_object("hosttest~");
    host::connect(a, 0, x, 0);
    host::connect(b, 0, x, 0);
    host::feed_inlet(x, 1, std::vector<float>(4, 0.5f));
    host::send(x, "gain", {host::float_atom(2.0)});
    host::dsp_start(44100, 4);
    host::dsp_tick();
    const float* out = host::outlet_vector(x, 0);
    EXPECT_EQ(out[0], 2.0f * (2.0f + 0.5f + 1.0f));
    host::dsp_stop();
}

// A muted object's last vector is not played again: its outlets are silent but for
// what its routine still writes.
TEST_F(Host, AMutedObjectsOutletsAreSilentButForWhatItWrites)
{
    t_object* x = host::new_object("hosttest~");
    host::probe_outlet(x, 0);
    host::dsp_start(44100, 4);
    host::dsp_tick();
    const float* out = host::outlet_vector(x, 0);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 1.0f));
    host::set_disabled(x, true);
    host::dsp_tick();
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-1.0f, 0.0f, 0.0f, 0.0f}));
    host::set_disabled(x, false);
    host::dsp_tick();
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 1.0f));
    host::dsp_stop();
}

TEST_F(Host, AShortFeedIsFollowedBySilence)
{
    t_object* a = host::new_object("hosttest~");
    t_object* x = host::new_object("hosttest~");
    host::connect(a, 0, x, 0);
    host::feed_inlet(x, 0, {0.5f, 0.5f}); // half a vector, into a connected inlet
    host::dsp_start(44100, 4);
    for (int i = 0; i < 3; ++i)
        host::dsp_tick();
    const float* out = host::outlet_vector(x, 0);
    EXPECT_EQ(out[0], 1.0f + 0.5f + 1.0f);
    EXPECT_EQ(out[3], 1.0f + 0.0f + 1.0f);
    host::dsp_stop();
}

TEST_F(Host, SinkCountsAsAConnection)
{
    t_object* x = host::new_object("hosttest~");
    t_object* sink = host::new_object("sink~");
    ASSERT_TRUE(host::connect(x, 0, sink, 0));
    texts();
    host::dsp_start(44100, 4);
    EXPECT_EQ(texts(), std::vector<std::string>{"dsp 0 0 1 n=4 sr=44100"});
    host::dsp_tick();
    host::dsp_stop();
}

TEST_F(Host, ClockFollowsRenderedTime)
{
    host::new_object("hosttest~");
    host::set_time(0);
    host::dsp_start(1000, 10);
    for (int i = 0; i < 5; ++i)
        host::dsp_tick();
    EXPECT_EQ(gettime(), 50);
    EXPECT_EQ(host::vectors_run(), 5);
    host::dsp_stop();
}

TEST_F(Host, FreedObjectLeavesTheChain)
{
    t_object* a = host::new_object("hosttest~");
    t_object* x = host::new_object("hosttest~");
    host::connect(a, 0, x, 0);
    host::dsp_start(44100, 4);
    host::free_object(a);
    host::dsp_tick(); // must not run a's routine or read its vectors
    EXPECT_EQ(host::outlet_vector(x, 0)[0], 1.0f);
    host::dsp_stop();
}

TEST_F(Host, BundleIsSetUpOnceAndMadeKnown)
{
    ASSERT_TRUE(host::load_bundle(kBundles + "/hosttest~"));
    ASSERT_TRUE(host::load_bundle(kBundles + "/hosttest~/"));
    t_object* x = host::new_object("hosttest~");
    texts();
    host::send(x, "calls");
    EXPECT_EQ(texts(), std::vector<std::string>{"main calls 1"});
    platform::Bundle* bundle = platform::bundle_with_identifier("org.vindrasol.test.hosttest");
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(std::string(platform::bundle_folder(bundle)).find("hosttest~"), std::string::npos);
}

TEST_F(Host, ModulesKeepTheirOwnStaticState)
{
    t_object* x = host::new_object("hosttest~");
    t_object* twin = host::new_object("hosttwin"); // loaded from the bundle path on demand
    ASSERT_NE(twin, nullptr);
    texts();
    host::send(x, "bump");
    host::send(x, "bump");
    host::send(twin, "bump");
    EXPECT_EQ(texts(), (std::vector<std::string>{"counter 1", "counter 2", "twin counter 1"}));
}

TEST_F(Host, MissingBundlesAreClearErrors)
{
    EXPECT_FALSE(host::load_bundle(kBundles + "/nosuch"));
    EXPECT_NE(last_error().find("no module"), std::string::npos);
    EXPECT_FALSE(host::load_bundle(kBundles + "/hostnomain"));
    EXPECT_NE(last_error().find("has no main"), std::string::npos);
    EXPECT_EQ(host::new_object("nosuch~ 1"), nullptr);
    EXPECT_EQ(last_error(), "nosuch~: no such object");
}

TEST_F(Host, AClassNameIsNeverAPath)
{
    // Each would name the twin's module file from inside a bundle folder.
    for (const char* name : {"./hosttwin", "hosttest~/../hosttwin", "../bundles/hosttwin"})
    {
        EXPECT_EQ(host::new_object(name), nullptr) << name;
        EXPECT_EQ(last_error(), std::string(name) + ": no such object");
    }
    EXPECT_EQ(platform::bundle_with_identifier("org.vindrasol.test.hosttwin"), nullptr)
        << "no module was loaded";
}

TEST_F(Host, ConsoleKeepsFormattedTextAndKind)
{
    post("%s", "100% plain");
    error("value=%d\n", 3);
    auto lines = host::console_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, host::ConsoleLine::Post);
    EXPECT_EQ(lines[0].text, "100% plain");
    EXPECT_EQ(lines[1].kind, host::ConsoleLine::Error);
    EXPECT_EQ(lines[1].text, "value=3\n");
}

TEST_F(Host, BuffersAreBoundToTheirNames)
{
    t_buffer* b = host::new_buffer("una", 100, 2, 48000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(gensym("una")->s_thing, b);
    EXPECT_EQ(b->b_obj.ob_sym, gensym("buffer~"));
    EXPECT_EQ(b->b_frames, 100);
    EXPECT_EQ(b->b_nchans, 2);
    EXPECT_EQ(b->b_sr, 48000.0f);
    b->b_samples[199] = 1.0f;
    host::free_object(&b->b_obj);
    EXPECT_EQ(gensym("una")->s_thing, nullptr);
}

TEST_F(Host, PatcherConnectsBoxesAndHoldsItsObjects)
{
    t_object* patcher = host::new_object("patcher");
    ASSERT_NE(patcher, nullptr);
    t_object* a = newobject_sprintf(patcher, "%s", "hosttest~ 1");
    t_object* b = newobject_sprintf(patcher, "%s", "hosttest~ 2");
    ASSERT_NE(a, nullptr);
    t_atom args[5];
    atom_setobj(&args[0], a);
    atom_setlong(&args[1], 1);
    atom_setobj(&args[2], b);
    atom_setlong(&args[3], 0);
    atom_setlong(&args[4], 0);
    EXPECT_EQ(object_method_typed(patcher, gensym("connect"), 5, args, nullptr), 0);
    host::send(jbox_get_object(a), "int", {host::long_atom(5)});
    EXPECT_EQ(host::outlet_log(jbox_get_object(b), 1).size(), 1u);

    t_object* holder = nullptr;
    EXPECT_EQ(object_obex_lookup(jbox_get_object(a), gensym("#P"), &holder), 0);
    EXPECT_EQ(holder, patcher);
    object_attr_setsym(a, gensym("varname"), gensym("left"));
    EXPECT_EQ(object_attr_getsym(a, gensym("varname")), gensym("left"));
    EXPECT_EQ(object_attr_getsym(b, gensym("varname")), nullptr);
    host::free_object(patcher); // frees its boxes with it
}

// Patches built, played with and freed on one thread while another starts the chain,
// runs vectors and runs the scheduler.
TEST_F(Host, ObjectsComeAndGoWhileAnotherThreadRunsTheChain)
{
    t_object* keep = host::new_object("hosttest~");
    host::probe_outlet(keep, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread audio(
        [&]
        {
            while (!stop)
            {
                host::dsp_start(44100, 4);
                for (int i = 0; i < 4; ++i)
                {
                    host::dsp_tick();
                    host::run_scheduler();
                }
                ++rounds;
            }
        });
    for (int i = 0; i < 300 || rounds < 300; ++i)
    {
        t_object* p = host::new_object("patcher");
        t_object* a = jbox_get_object(newobject_sprintf(p, "%s", "hosttest~ 1"));
        t_object* b = jbox_get_object(newobject_sprintf(p, "%s", "hosttest~ 2"));
        host::connect(a, 0, b, 0);
        host::connect(b, 0, keep, 1);
        host::connect(b, 2, keep, 0);
        host::set_disabled(a, i % 2 == 1);
        host::feed_inlet(a, 1, std::vector<float>(4, 0.5f));
        host::send(b, "later", {host::long_atom(i)});
        host::send(keep, "later", {host::long_atom(i)});
        host::new_buffer("buffer" + std::to_string(i % 3), 10, 1, 44100);
        host::free_object(i % 2 == 1 ? a : b);
        host::free_object(p);
    }
    stop = true;
    audio.join();
    host::dsp_stop();
    EXPECT_GT(host::outlet_log(keep, 2).size(), 0u);
}

// A plug-in that holds a lock of its own while it makes objects and while it sends
// must not meet a host lock taken in the other order.
TEST_F(Host, MakingAndBroadcastingOnTwoThreadsDoNotDeadlock)
{
    t_object* first = host::new_object("hostlist");
    ASSERT_NE(first, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread sender(
        [&]
        {
            while (!stop)
            {
                host::send(first, "int", {host::long_atom(1)});
                ++sent;
            }
        });
    for (int i = 0; i < 300 || sent < 300; ++i)
        host::free_object(host::new_object("hostlist"));
    stop = true;
    sender.join();
    EXPECT_GT(host::outlet_log(first, 0).size(), 0u);
}
