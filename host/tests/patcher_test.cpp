// Patchers as stored patches use them: boxes made from texts, subpatchers whose inlet
// and outlet objects pass messages and signals, message and number boxes, values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/patcher_view.h"
#include "host/runtime.h"

namespace
{

const std::string kBundles = HOST_TEST_BUNDLES;

class Patcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo(nullptr);
        host::add_bundle_path(kBundles);
        patcher = host::new_object("patcher");
        ASSERT_NE(patcher, nullptr);
        host::console_clear();
    }
    void TearDown() override { host::free_object(patcher); }

    t_object* box(const std::string& text, t_object* in = nullptr)
    {
        return newobject_sprintf(in ? in : patcher, "%s", text.c_str());
    }

    static bool connect(t_object* in, t_object* from, long outlet, t_object* to, long inlet,
                        long fifth = 0)
    {
        t_atom a[5];
        atom_setobj(&a[0], from);
        atom_setlong(&a[1], outlet);
        atom_setobj(&a[2], to);
        atom_setlong(&a[3], inlet);
        atom_setlong(&a[4], fifth);
        host::console_clear();
        object_method_typed(in, gensym("connect"), 5, a, nullptr);
        return host::console_lines().empty();
    }

    // What an object's outlet sent, a message a line.
    static std::vector<std::string> sent(t_object* x, int outlet = 0)
    {
        std::vector<std::string> lines;
        for (const host::OutletMessage& m : host::outlet_log(x, outlet))
        {
            std::string args = host::atoms_text(m.atoms);
            lines.push_back(m.selector->s_name + (args.empty() ? "" : " " + args));
        }
        return lines;
    }

    t_object* patcher = nullptr;
};

struct Message
{
    const char* selector;
    std::vector<t_atom> args;
};

struct BoxCase
{
    const char* text;
    std::vector<Message> received;
    std::vector<std::string> sent;
};

TEST_F(Patcher, MessageAndNumberBoxesAnswerAsInAPatch)
{
    const std::vector<BoxCase> cases = {
        // A message box sends its contents whatever arrives; set changes them silently.
        {"message oofs 0 1",
         {{"bang", {}},
          {"int", {host::long_atom(5)}},
          {"set", {host::sym_atom("q")}},
          {"bang", {}}},
         {"oofs 0 1", "oofs 0 1", "q"}},
        {"message 3", {{"bang", {}}}, {"int 3"}},
        {"message 1 2.5", {{"bang", {}}}, {"list 1 2.5"}},
        {"message", {{"bang", {}}}, {}},
        // Number boxes keep whole numbers, flonums floats.
        {"number",
         {{"float", {host::float_atom(2.7)}}, {"set", {host::long_atom(-4)}}, {"bang", {}}},
         {"int 2", "int -4"}},
        {"flonum",
         {{"int", {host::long_atom(3)}}, {"float", {host::float_atom(0.25)}}},
         {"float 3", "float 0.25"}},
        // A toggle is 0 or 1; bang flips it.
        {"toggle",
         {{"bang", {}},
          {"bang", {}},
          {"int", {host::long_atom(7)}},
          {"set", {host::long_atom(0)}},
          {"bang", {}}},
         {"int 1", "int 0", "int 1", "int 1"}},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        t_object* x = jbox_get_object(box(c.text));
        ASSERT_NE(x, nullptr);
        for (const Message& m : c.received)
            EXPECT_TRUE(host::send(x, m.selector, m.args));
        EXPECT_EQ(sent(x), c.sent);
    }
}

TEST_F(Patcher, ValuesReachBoxesThroughTheirSetvalueof)
{
    t_object* number = box("number");
    t_object* message = box("message a");
    t_object* print = box("print");
    t_atom half = host::float_atom(0.5);
    t_atom word = host::sym_atom("b");

    EXPECT_EQ(object_setvalueof(number, 1, &half), 0);
    EXPECT_EQ(sent(jbox_get_object(number)), std::vector<std::string>{"int 0"});
    EXPECT_EQ(object_setvalueof(message, 1, &word), 0); // taken as contents, not sent
    EXPECT_TRUE(sent(jbox_get_object(message)).empty());
    host::send(jbox_get_object(message), "bang");
    EXPECT_EQ(sent(jbox_get_object(message)), std::vector<std::string>{"b"});
    EXPECT_EQ(object_setvalueof(print, 1, &word), 1); // print has none

    // The host alone calls setvalueof: as a message it is refused.
    host::console_clear();
    EXPECT_FALSE(host::send(jbox_get_object(number), "setvalueof", {half}));
    EXPECT_EQ(host::console_lines().size(), 1u);

    EXPECT_EQ(host::patcher_text(patcher), "patcher\n"
                                           "  box 0: number\n"
                                           "    value 0.5\n"
                                           "  box 1: message a\n"
                                           "    value b\n"
                                           "  box 2: print\n");
}

TEST_F(Patcher, SubpatcherPassesMessagesAndSignalsThroughItsInletsAndOutlets)
{
    t_object* source = box("hosttest~");
    t_object* sub = box("p");
    t_object* inner = jbox_get_object(sub);
    ASSERT_NE(inner, nullptr);
    t_object* in = box("inlet", inner);
    t_object* out = box("outlet", inner);
    ASSERT_TRUE(connect(inner, in, 0, out, 0));
    // Seen from inside, the inlet object has no inlet and the outlet object no outlet.
    EXPECT_FALSE(connect(inner, out, 0, in, 0));
    EXPECT_EQ(host::inlet_count(inner), 1);
    EXPECT_EQ(host::outlet_count(inner), 1);

    t_object* dest = box("hosttest~");
    ASSERT_TRUE(connect(patcher, source, 0, sub, 0));     // the signal outlet
    ASSERT_TRUE(connect(patcher, source, 1, sub, 0, -1)); // the int outlet
    ASSERT_TRUE(connect(patcher, sub, 0, dest, 1));
    EXPECT_FALSE(connect(patcher, sub, 1, dest, 0)); // one outlet object: one outlet

    host::send(jbox_get_object(source), "int", {host::long_atom(4)});
    EXPECT_EQ(sent(jbox_get_object(dest), 1), std::vector<std::string>{"int 6"});

    host::probe_outlet(jbox_get_object(dest), 0);
    host::dsp_start(44100, 4);
    host::dsp_tick();
    // source: 1 * (0 + 0 + 1) = 1, passed through; dest: 1 * (0 + 1 + 1) = 2
    const float* v = host::outlet_vector(jbox_get_object(dest), 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[3], 2.0f);
    host::dsp_stop();

    EXPECT_EQ(host::patcher_text(patcher), "patcher\n"
                                           "  box 0: hosttest~\n"
                                           "  box 1: p\n"
                                           "    patcher\n"
                                           "      box 0: inlet\n"
                                           "      box 1: outlet\n"
                                           "      connect 0 0 1 0\n"
                                           "  box 2: hosttest~\n"
                                           "  connect 0 0 1 0\n"
                                           "  connect 0 1 1 0 -1\n"
                                           "  connect 1 0 2 1\n");
}

TEST_F(Patcher, BoxesThatCannotBeMadeKeepTheirPlace)
{
    EXPECT_EQ(box(""), nullptr);
    EXPECT_EQ(newobject_sprintf(jbox_get_object(box("print")), "%s", "print"), nullptr);

    host::console_clear();
    t_object* broken = box("nosuch 1");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(jbox_get_object(broken), nullptr);
    ASSERT_EQ(host::console_lines().size(), 1u);
    EXPECT_EQ(host::console_lines()[0].text, "nosuch: no such object");
    object_attr_setlong(broken, gensym("size"), 3);
    EXPECT_FALSE(connect(patcher, broken, 0, broken, 0));

    t_atom stray[4];
    atom_setobj(&stray[0], &stray[0]); // not a box of this patcher
    atom_setlong(&stray[1], 0);
    atom_setobj(&stray[2], broken);
    atom_setlong(&stray[3], 0);
    object_method_typed(patcher, gensym("connect"), 4, stray, nullptr);
    EXPECT_EQ(host::console_lines().back().text, "patcher: connect: no such box");

    EXPECT_EQ(host::patcher_text(patcher), "patcher\n"
                                           "  box 0: print\n"
                                           "  box 1: nosuch 1 (no object)\n"
                                           "    @size 3\n");
}

// An object that makes a helper of its own while its patcher is built, as the Pd
// library makes one behind each outlet: the helper is no box, belongs to no patcher
// and may be freed after the patcher that was being built (ASan sees any read).
struct t_plain
{
    t_object ob;
};
t_class* helper_class = nullptr;
t_class* maker_class = nullptr;
t_object* helper = nullptr;

t_plain* helper_new()
{
    return static_cast<t_plain*>(newobject(helper_class));
}

t_plain* maker_new()
{
    helper = static_cast<t_object*>(newobject(helper_class));
    return static_cast<t_plain*>(newobject(maker_class));
}

TEST_F(Patcher, AHelperMadeWhileAPatcherIsBuiltOutlivesIt)
{
    helper_class = class_new("patchertest_helper", helper_new, nullptr,
                             static_cast<long>(sizeof(t_plain)), nullptr, A_NOTHING);
    maker_class = class_new("patchertest_maker", maker_new, nullptr,
                            static_cast<long>(sizeof(t_plain)), nullptr, A_NOTHING);
    class_register(gensym("box"), maker_class);
    t_object* inner = host::new_object("patcher");
    ASSERT_NE(newobject_sprintf(inner, "%s", "patchertest_maker"), nullptr);
    ASSERT_NE(helper, nullptr);
    host::free_object(inner);
    host::free_object(helper);
    EXPECT_TRUE(host::console_lines().empty());
}

// A toggle given a value while connected to itself, as a stored patch may build one,
// and two message boxes that send to themselves and each other: each event ends
// with one error instead of taking the host down, and the next event runs again.
TEST_F(Patcher, MessagesThatLoopBackEndTheirEventWithOneError)
{
    t_object* toggle = box("toggle");
    ASSERT_TRUE(connect(patcher, toggle, 0, toggle, 0));
    t_object* first = box("message 1");
    t_object* second = box("message 2");
    ASSERT_TRUE(connect(patcher, first, 0, first, 0));
    ASSERT_TRUE(connect(patcher, first, 0, second, 0));
    ASSERT_TRUE(connect(patcher, second, 0, first, 0));
    const auto errorsOf = [](auto event)
    {
        host::console_clear();
        event();
        std::vector<std::string> errors;
        for (const host::ConsoleLine& line : host::console_lines())
            errors.push_back(line.text);
        return errors;
    };
    const std::vector<std::string> overflow = {
        "stack overflow: messages nested 256 deep; the rest of this event is dropped"};
    t_atom one = host::long_atom(1);
    for (int event = 0; event < 2; ++event)
    {
        EXPECT_EQ(errorsOf([&] { object_setvalueof(toggle, 1, &one); }), overflow);
        EXPECT_EQ(errorsOf([&] { host::send(jbox_get_object(first), "bang"); }), overflow);
    }
}

// What a view was asked for: each box by its level and text, the connections and
// the values. Its boxes are the places of `made`; only toggles take a value.
struct Recording
{
    struct Made
    {
        void* level;
        std::string text;
    };
    std::vector<Made> made;
    std::vector<std::string> calls;
    int sub_level = 0;
};
Recording recording;
int top_level = 0;

void* record_box(void* level, const std::string& text)
{
    recording.made.push_back({level, text});
    return reinterpret_cast<void*>(recording.made.size()); // 1, 2, 3 ...
}

void* record_subpatcher(void*)
{
    return &recording.sub_level;
}

std::string name_of(void* box)
{
    return recording.made.at(reinterpret_cast<std::size_t>(box) - 1).text;
}

bool record_connect(void* level, void* from, int outlet, void* to, int inlet)
{
    recording.calls.push_back(std::string(level == &top_level ? "top" : "?") + ": " +
                              name_of(from) + " " + std::to_string(outlet) + " -> " + name_of(to) +
                              " " + std::to_string(inlet));
    return name_of(to) != "message refuses";
}

bool record_value(void* box, const std::vector<t_atom>& value)
{
    recording.calls.push_back("value " + name_of(box) + " " + host::atoms_text(value));
    return name_of(box) == "toggle";
}

void record_place(void* box, double x, double y)
{
    recording.calls.push_back("place " + name_of(box) + " " +
                              host::atoms_text({host::float_atom(x), host::float_atom(y)}));
}

void record_built(void* level)
{
    recording.calls.push_back(level == &top_level ? "built top" : "built ?");
}

TEST_F(Patcher, AShownPatchersBoxesConnectionsAndValuesGoToTheViewTheHostKeepingItsOwn)
{
    host::set_patcher_view(host::PatcherView{record_box, record_subpatcher, record_connect,
                                             record_value, record_place, record_built});
    host::show_patcher(patcher, &top_level);
    t_object* toggle = box("toggle");
    t_object* message = box("message opt 2");
    // A rectangle places the box; any other attribute, or one not of numbers, does not.
    t_atom rect[4] = {host::long_atom(30), host::float_atom(40.5), host::long_atom(15),
                      host::long_atom(15)};
    object_attr_setvalueof(message, gensym("patching_rect"), 4, rect);
    object_attr_setvalueof(message, gensym("rect"), 4, rect);
    rect[1] = host::sym_atom("y");
    object_attr_setvalueof(toggle, gensym("patching_rect"), 4, rect);
    t_object* refuses = box("message refuses");
    t_object* sub = box("p inner");
    ASSERT_NE(sub, nullptr);
    t_object* inner = jbox_get_object(sub); // the host's subpatcher, shown in the view
    ASSERT_NE(inner, nullptr);
    box("inlet", inner);
    object_attr_setsym(toggle, gensym("varname"), gensym("start"));

    EXPECT_TRUE(connect(patcher, toggle, 0, message, 0));
    EXPECT_FALSE(connect(patcher, toggle, 0, refuses, 0));
    EXPECT_EQ(host::console_lines().at(0).text, "connect: no such outlet or inlet");
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(object_setvalueof(toggle, 1, &one), 0);
    EXPECT_EQ(object_setvalueof(message, 1, &one), 1);
    patcher_built(toggle); // no patcher
    patcher_built(patcher);

    ASSERT_EQ(recording.made.size(), 5u);
    const std::vector<std::pair<void*, std::string>> expected = {{&top_level, "toggle"},
                                                                 {&top_level, "message opt 2"},
                                                                 {&top_level, "message refuses"},
                                                                 {&top_level, "p inner"},
                                                                 {&recording.sub_level, "inlet"}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(recording.made[i].level, expected[i].first) << i;
        EXPECT_EQ(recording.made[i].text, expected[i].second) << i;
    }
    EXPECT_EQ(
        recording.calls,
        (std::vector<std::string>{"place message opt 2 30 40.5", "top: toggle 0 -> message opt 2 0",
                                  "top: toggle 0 -> message refuses 0", "value toggle 1",
                                  "value message opt 2 1", "built top"}));
    // The host makes no objects of its own for shown boxes, and keeps their texts,
    // attributes and accepted values.
    EXPECT_EQ(jbox_get_object(toggle), nullptr);
    const std::string text = host::patcher_text(patcher);
    for (const char* line : {"box 0: toggle", "@varname start", "value 1", "box 1: message opt 2",
                             "box 3: p inner", "box 0: inlet"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("value 1", text.find("box 1:")), std::string::npos) << text;

    // Shown no more, a patcher's boxes are the host's own again.
    host::show_patcher(patcher, nullptr);
    EXPECT_NE(jbox_get_object(box("message again")), nullptr);
    EXPECT_EQ(recording.made.size(), 5u);
}

} // namespace
