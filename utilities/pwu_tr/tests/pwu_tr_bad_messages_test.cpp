// pwu_tr given every message, and every creation argument, with what a careless or
// hostile patch may send: any code selects a text, any texts are sent as they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/HostileMessages.h>

#include <string>
#include <vector>

#include "host/runtime.h"

using namespace testsupport;

namespace
{

std::string sentText(t_object* x)
{
    const std::vector<host::OutletMessage> sent = host::outlet_log(x, 0);
    if (sent.size() != 1 || sent[0].atoms.size() != 1)
        return "(" + std::to_string(sent.size()) + " messages)";
    return std::string(sent[0].selector->s_name) + " " + atom_getsym(&sent[0].atoms[0])->s_name;
}

TEST(PwuTrBadMessages, AnyCodeSelectsATextAndTheSwitchSwitchesOn)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("pwu_tr x set t0 t1 t2 t3");
    EXPECT_THAT(sendHostile("pwu_tr", x, {{"int", {whole(1)}}, {"show", {whole(1)}}, {"bang", {}}}),
                testing::IsEmpty());

    host::outlet_log_clear();
    host::send(x, "int", {host::long_atom(2)});
    EXPECT_EQ(sentText(x), "set t2");
    host::free_object(x);
}

// Every text a patch can hold, and numbers where texts belong, in each place of the
// creation arguments: the object is made, or refused with the host's error, and
// sends what it was given.
TEST(PwuTrBadMessages, HostileCreationArgumentsMakeAnObjectOrARefusal)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    for (std::size_t place = 0; place < 6; ++place)
    {
        for (const std::string& text : hostileTexts())
        {
            std::vector<std::string> texts = {"a0", "a1", "a2", "a3", "a4", "a5"};
            texts[place] = text;
            std::vector<t_atom> args;
            for (const std::string& t : texts)
                args.push_back(host::sym_atom(t.c_str()));
            t_object* x = host::new_object("pwu_tr", args);
            ASSERT_NE(x, nullptr);
            // Code 0 for the first places, else the code of the text in this place;
            // an empty text falls back to text 0.
            const std::size_t code = place < 3 ? 0 : place - 2;
            const std::string& chosen = texts[2 + code].empty() ? texts[2] : texts[2 + code];
            host::outlet_log_clear();
            host::send(x, "int", {host::long_atom(static_cast<long>(code))});
            EXPECT_EQ(sentText(x), texts[1] + " " + chosen) << place;
            host::free_object(x);
        }
        host::console_clear();
        std::vector<t_atom> args(6, host::sym_atom("a"));
        args[place] = host::float_atom(0.5);
        EXPECT_EQ(host::new_object("pwu_tr", args), nullptr) << place;
        EXPECT_EQ(errorLines(),
                  (std::vector<std::string>{
                      format("pwu_tr: pwu_tr: argument %zu must be a symbol", place + 1),
                      "pwu_tr: could not be made"}));
    }
}

} // namespace
