// tolvexbox made with what a careless or hostile patch may give it in each place of
// its three arguments: it is always made, builds the stored patch only from a right
// name and key, and says why not where it can.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "patchstore/ArgumentWriter.h"
#include "testsupport/Console.h"
#include "testsupport/HostileMessages.h"
#include "tolvexbox.h"

namespace
{

std::vector<std::string> consoleLines()
{
    std::vector<std::string> lines;
    for (const host::ConsoleLine& line : host::console_lines())
        lines.push_back((line.kind == host::ConsoleLine::Error ? "error: " : "post: ") + line.text);
    return lines;
}

TEST(TolvexboxBadArguments, EachPlaceTakesHostileTextsAndNumbers)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    ASSERT_NE(host::find_class("vds~"), nullptr); // the stored patch's, its banner now
    ASSERT_TRUE(host::load_module("tolvexbox", tolvexbox_setup));
    const std::vector<std::string> right = objectArguments("shruti", TOLVEXBOX_DEMO_KEY);
    ASSERT_EQ(right.size(), 3u);
    // The first argument is not read; a name the store lacks is not found; a key that
    // is not the patch's deciphers it to noise.
    const std::vector<std::string> answers[3] = {
        {}, {"post: not found\n"}, {"error: Error decompress data\n"}};
    std::vector<t_atom> numbers = {host::long_atom(1),
                                   host::float_atom(std::numeric_limits<double>::quiet_NaN()),
                                   host::float_atom(std::numeric_limits<double>::infinity())};

    for (std::size_t place = 0; place < 3; ++place)
    {
        for (const std::string& text : testsupport::hostileTexts())
        {
            t_object* patcher = host::new_object("patcher");
            std::vector<t_atom> args;
            for (std::size_t i = 0; i < 3; ++i)
                args.push_back(host::sym_atom(i == place ? text.c_str() : right[i].c_str()));
            host::console_clear();
            t_object* x = host::new_object("tolvexbox", args, patcher);
            ASSERT_NE(x, nullptr);
            const bool built =
                host::patcher_text(patcher).find("box 0: p shruti") != std::string::npos;
            EXPECT_EQ(consoleLines(), answers[place]) << place << " " << text.substr(0, 20);
            EXPECT_EQ(built, place == 0) << place;
            host::free_object(patcher);
        }
        for (const t_atom& number : numbers)
        {
            t_object* patcher = host::new_object("patcher");
            std::vector<t_atom> args;
            for (std::size_t i = 0; i < 3; ++i)
                args.push_back(i == place ? number : host::sym_atom(right[i].c_str()));
            host::console_clear();
            ASSERT_NE(host::new_object("tolvexbox", args, patcher), nullptr);
            EXPECT_EQ(consoleLines(), std::vector<std::string>{}) << place;
            host::free_object(patcher);
        }
    }
}

} // namespace
