// pwu_tr as a patch sees it: objects whose outlets feed one recorder, which hears
// every text in the order it is sent and may act on it as a patch could.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/runtime.h"

namespace
{

// ---- the recorder class ----

struct t_recorder
{
    t_object ob;
};

t_class* recorder_class = nullptr;
// Cleared at the start of each hear(), a nested one included, so a test whose actions call hear()
// has to collect the texts elsewhere.
std::vector<std::string> heard;                   // "selector text"
// Runs inside the send that delivered the text, so whatever it does happens in the middle of a
// broadcast.
std::function<void(const std::string&)> on_heard; // called after each is heard

t_recorder* recorder_new()
{
    return static_cast<t_recorder*>(newobject(recorder_class));
}

void recorder_anything(t_recorder*, t_symbol* s, long argc, t_atom* argv)
{
    // A message without atoms leaves nothing after the space, the same line as one whose text is
    // the empty symbol.
    const std::string line = std::string(s->s_name) + " " + (argc ? atom_getsym(argv)->s_name : "");
    heard.push_back(line);
    if (on_heard)
        on_heard(line);
}

int recorder_main()
{
    setup(&recorder_class, recorder_new, nullptr, static_cast<long>(sizeof(t_recorder)), nullptr,
          A_NOTHING);
    // Takes any selector, because the selector of a pwu_tr object is a creation argument and may
    // even be empty.
    addmess(recorder_anything, "anything", A_GIMME, A_NOTHING);
    return 0;
}

// ---- fixture ----

struct PwuTrTest : ::testing::Test
{
    void SetUp() override
    {
        host::set_console_echo({});
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        ASSERT_TRUE(host::load_module("pwu_tr_recorder", recorder_main));
        recorder = host::new_object("pwu_tr_recorder");
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override
    {
        // Cleared before the objects go: the function may hold references to locals of a test that
        // has already returned.
        on_heard = nullptr;
        for (auto& named : objects)
            host::free_object(named.second);
        host::free_object(recorder);
    }

    // A pwu_tr object named name from its creation arguments, heard by the recorder.
    t_object* make(const std::string& name, const std::vector<t_atom>& args)
    {
        t_object* x = host::new_object("pwu_tr", args);
        EXPECT_NE(x, nullptr) << name;
        host::connect(x, 0, recorder, 0);
        // The name must not be in use: a second object under it would replace the first in the
        // map, and TearDown would no longer free that one.
        objects[name] = x;
        return x;
    }
    // Object "a" with texts "a0" to "a3" sent as "set".
    t_object* make(const std::string& name)
    {
        // The first argument is one pwu_tr ignores; the second is the selector, and the four texts
        // follow.
        std::vector<t_atom> args = {host::sym_atom("x"), host::sym_atom("set")};
        for (int code = 0; code < 4; ++code)
            args.push_back(host::sym_atom((name + std::to_string(code)).c_str()));
        return make(name, args);
    }
    void remove(const std::string& name)
    {
        host::free_object(objects.at(name));
        // Dropped from the map as well, so that TearDown does not free the object a second time.
        objects.erase(name);
    }
    // What the recorder hears while object name takes the message.
    std::vector<std::string> hear(const std::string& name, const std::string& message)
    {
        heard.clear();
        // The first word is the selector and the rest become atoms, so "int" alone sends no code
        // and the host fills in 0. The message needs at least one word.
        std::vector<std::string> words = host::split_words(message);
        const std::string selector = words.front();
        words.erase(words.begin());
        EXPECT_TRUE(host::send(objects.at(name), selector, host::words_atoms(words))) << message;
        return heard;
    }

    using Heard = std::vector<std::string>;
    t_object* recorder = nullptr;
    std::map<std::string, t_object*> objects;
};

} // namespace

TEST_F(PwuTrTest, ACodeToAnyObjectMakesEveryObjectSendItsTextNewestFirst)
{
    make("a");
    make("b");
    make("c");
    // The rows build on each other: a bang repeats the code of the row before it. That code
    // belongs to the module and not to an object, so the first row also relies on no other code
    // having been sent earlier in the process.
    struct Case
    {
        const char* to;
        const char* message;
        Heard expected;
        const char* what;
    } cases[] = {
        {"a", "bang", {"set a0"}, "a bang before any code: code 0"},
        {"a", "int 1", {"set c1", "set b1", "set a1"}, "from the oldest"},
        {"c", "show 2", {"set c2", "set b2", "set a2"}, "from the newest"},
        {"b", "int 3", {"set c3", "set b3", "set a3"}, "from the middle"},
        {"a", "bang", {"set a3"}, "a bang re-sends the last code's text"},
        {"c", "bang", {"set c3"}, "for every object"},
        {"a", "show 7", {"set c0", "set b0", "set a0"}, "beyond 3: text 0"},
        {"b", "bang", {"set b0"}, "and a bang after it too"},
        {"b", "int -1", {"set c0", "set b0", "set a0"}, "negative: text 0"},
        {"a", "int 2", {"set c2", "set b2", "set a2"}, ""},
        {"a", "int", {"set c0", "set b0", "set a0"}, "no code: 0"},
        {"c", "bang", {"set c0"}, "the code that was left out is 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hear(c.to, c.message), c.expected) << c.to << " " << c.message << ": " << c.what;
}

TEST_F(PwuTrTest, EmptyTextsFallBackToTheFirst)
{
    auto sym = [](const char* s) { return host::sym_atom(s); };
    // Arguments left out arrive as empty symbols, just like those given as "". In the second row
    // code 1 is empty and code 3 is left out, so both send "one", while code 2 sends "three". With
    // text 0 itself empty there is nothing to fall back to, and only the selector and the space
    // are heard.
    struct Case
    {
        std::vector<t_atom> args;
        Heard expected; // for codes 0 to 3
    } cases[] = {
        {{sym("x"), sym("set"), sym("one")}, {"set one", "set one", "set one", "set one"}},
        {{sym("x"), sym("set"), sym("one"), sym(""), sym("three")},
         {"set one", "set one", "set three", "set one"}},
        {{sym("x"), sym("set"), sym("one"), sym("two"), sym("three"), sym("")},
         {"set one", "set two", "set three", "set one"}},
        {{sym("x"), sym("set")}, {"set ", "set ", "set ", "set "}},
        {{sym("x")}, {" ", " ", " ", " "}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        make("t", cases[i].args);
        Heard sent;
        for (int code = 0; code < 4; ++code)
            for (const std::string& h : hear("t", "int " + std::to_string(code)))
                sent.push_back(h);
        EXPECT_EQ(sent, cases[i].expected) << "case " << i;
        // Freed before the next row, so that one object answers each code and the name is free
        // again.
        remove("t");
    }
}

TEST_F(PwuTrTest, AFreedObjectNoLongerAnswersAndTheOthersKeepTheirOrder)
{
    // Made in this order, the list runs e, d, c, b, a; the removals below take its head, its tail
    // and then a middle cell.
    for (const char* name : {"a", "b", "c", "d", "e"})
        make(name);
    remove("e"); // the newest
    EXPECT_EQ(hear("a", "int 1"), (Heard{"set d1", "set c1", "set b1", "set a1"}));
    remove("a"); // the oldest
    EXPECT_EQ(hear("b", "int 2"), (Heard{"set d2", "set c2", "set b2"}));
    remove("c"); // in the middle
    EXPECT_EQ(hear("d", "int 3"), (Heard{"set d3", "set b3"}));
}

// What the patch does when it hears a text; each runs once.
TEST_F(PwuTrTest, ABroadcastGoesOnWhateverItsTextsLeadTo)
{
    // A broadcast moves its cursor on before it sends, and freeing an object shifts each cursor
    // that points at its cell. In the fifth row the outer broadcast has sent c1 and waits at b;
    // the nested one sends c2 and b2, b is freed, and the outer cursor moves to a. Hence a2 from
    // the nested broadcast, then a1 from the outer one, and no b1. A new object is linked in at
    // the head, behind the cursor, so d stays silent until the next code.
    struct Case
    {
        const char* what;
        std::map<std::string, std::function<void(PwuTrTest&)>> on; // heard text -> action
        Heard expected;                                            // for "int 1" to a
    } cases[] = {
        {"the answering object is freed",
         {{"set b1", [](PwuTrTest& t) { t.remove("b"); }}},
         {"set c1", "set b1", "set a1"}},
        {"the next object is freed",
         {{"set c1", [](PwuTrTest& t) { t.remove("b"); }}},
         {"set c1", "set a1"}},
        {"the receiving object is freed before its turn",
         {{"set c1", [](PwuTrTest& t) { t.remove("a"); }}},
         {"set c1", "set b1"}},
        {"a nested broadcast",
         {{"set c1", [](PwuTrTest& t) { t.hear("a", "int 2"); }}},
         {"set c1", "set c2", "set b2", "set a2", "set b1", "set a1"}},
        {"a nested broadcast frees the outer one's next object",
         {{"set c1", [](PwuTrTest& t) { t.hear("a", "int 2"); }},
          {"set b2", [](PwuTrTest& t) { t.remove("b"); }}},
         {"set c1", "set c2", "set b2", "set a2", "set a1"}},
        {"an object made meanwhile waits for the next code",
         {{"set b1", [](PwuTrTest& t) { t.make("d"); }}},
         {"set c1", "set b1", "set a1"}},
    };
    for (const Case& c : cases)
    {
        make("a");
        make("b");
        make("c");
        // A copy, since the row is const and each action is erased once it is used.
        auto actions = c.on;
        Heard all;
        on_heard = [&](const std::string& line)
        {
            all.push_back(line);
            auto it = actions.find(line);
            if (it == actions.end())
                return;
            // Taken out of the map before it runs: the action may send texts that re-enter this
            // function and erase other entries, and erasing its own entry first keeps it from
            // running twice.
            auto action = it->second;
            actions.erase(it);
            action(*this);
        };
        // The result is not used, because a nested hear() clears the shared list; the texts
        // gathered in all are complete.
        hear("a", "int 1");
        on_heard = nullptr;
        EXPECT_EQ(all, c.expected) << c.what;
        // The list is whole afterwards: every object left answers once, in order.
        Heard after;
        // Newest first: d, when it exists, was made during the broadcast, after the other three.
        for (const char* name : {"d", "c", "b", "a"})
            if (objects.count(name))
                after.push_back(std::string("set ") + name + "3");
        // Some rows free a, but none frees c, so one of the two can take the message.
        EXPECT_EQ(hear(objects.count("a") ? "a" : "c", "int 3"), after) << c.what;
        for (const char* name : {"a", "b", "c", "d"})
            if (objects.count(name))
                remove(name);
    }
}
