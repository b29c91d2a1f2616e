// sysprobe given every message with what a careless or hostile patch may send: any
// pair of numbers is a name, answered or not, and the probe answers on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <string>
#include <vector>

#include "host/runtime.h"

using namespace testsupport;

namespace
{

TEST(SysprobeBadMessages, AnyNumbersAreANameOrASelectorAndTheProbeAnswersOn)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("sysprobe");
    EXPECT_THAT(sendHostile("sysprobe", x,
                            {{"sysint", {whole(6), whole(3)}},
                             {"systr", {whole(1), whole(1)}},
                             {"vmi", {whole(1)}}}),
                testing::IsEmpty());

    host::outlet_log_clear();
    host::send(x, "vmi", {host::long_atom(99)});
    host::send(x, "sysint", {host::long_atom(6), host::long_atom(3)});
    host::send(x, "systr", {host::long_atom(1), host::long_atom(1)});
    const std::vector<host::OutletMessage> sent = host::outlet_log(x, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(atom_getlong(&sent[0].atoms.at(0)), -4);
    EXPECT_GT(atom_getlong(&sent[1].atoms.at(0)), 0);
    EXPECT_STREQ(sent[2].selector->s_name, "Linux");
    host::free_object(x);
}

} // namespace
