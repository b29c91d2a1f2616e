// korvane_change given numbers of every kind and symbols where numbers belong: each
// number is let through or held back by its type and value, and the filter goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/HostileMessages.h>

#include <string>
#include <vector>

#include "host/runtime.h"

using namespace testsupport;

namespace
{

TEST(KorvaneChangeBadMessages, EveryNumberIsTakenAndTheFilterFiltersOn)
{
    host::set_console_echo({});
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("korvane_change");
    EXPECT_THAT(sendHostile("korvane_change", x, {{"int", {whole(0)}}, {"float", {number(0.5)}}}),
                testing::IsEmpty());

    host::outlet_log_clear();
    for (long v : {3, 3, 4})
        host::send(x, "int", {host::long_atom(v)});
    EXPECT_EQ(host::outlet_log(x, 0).size(), 2u);
    host::free_object(x);
}

} // namespace
