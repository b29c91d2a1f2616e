/*
 * Feeds lists of ints and floats to a new korvane_change object and compares what leaves its
 * outlet, as text, with the expected list. A table drives the one test: each row goes through the
 * helper that makes the object, sends the numbers in order, reads the outlet log and frees the
 * object. Since no object outlives its row, the first number of a row has nothing to repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime.h"

namespace
{

// A number as a patch sends it: "int 3" or "float 0.5".
struct Number
{
    bool isFloat;
    double value;
};
Number I(long v)
{
    return {false, static_cast<double>(v)};
}
Number F(double v)
{
    return {true, v};
}

std::vector<std::string> passed(const std::vector<Number>& numbers)
{
    host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
    t_object* x = host::new_object("korvane_change");
    EXPECT_NE(x, nullptr);
    for (const Number& n : numbers)
        EXPECT_TRUE(n.isFloat
                        ? host::send(x, "float", {host::float_atom(n.value)})
                        : host::send(x, "int", {host::long_atom(static_cast<long>(n.value))}));
    std::vector<std::string> sent;
    // Selector and value are joined, so "int 5" and "float 5" differ, and a NaN can be matched by
    // its text.
    for (const host::OutletMessage& m : host::outlet_log(x, 0))
        sent.push_back(std::string(m.selector->s_name) + " " + host::atoms_text(m.atoms));
    host::free_object(x);
    return sent;
}

} // namespace

TEST(KorvaneChange, PassesANumberOnlyWhenItOrItsTypeChanges)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        std::vector<Number> in;
        std::vector<std::string> out;
    } cases[] = {
        {"repeated ints", {I(3), I(3), I(4), I(4), I(3)}, {"int 3", "int 4", "int 3"}},
        {"repeated floats", {F(0.5), F(0.5), F(0.25)}, {"float 0.5", "float 0.25"}},
        {"each change of type passes", {I(5), F(5.0), I(5), I(5)}, {"int 5", "float 5", "int 5"}},
        {"a float, then a repeated int", {F(2.5), I(7), I(7)}, {"float 2.5", "int 7"}},
        {"the first int passes, 0 too", {I(0)}, {"int 0"}},
        {"the first float passes, 0 too", {F(0.0)}, {"float 0"}},
        {"NaN never repeats", {F(nan), F(nan)}, {"float nan", "float nan"}},
        {"-0 equals 0", {F(0.0), F(-0.0)}, {"float 0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passed(c.in), c.out) << c.what;
}
