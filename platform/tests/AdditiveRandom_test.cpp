#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/AdditiveRandom.h"

namespace
{

// Seeds across the whole unsigned range: 0 (which the C library takes as 1), the
// small ones, both sides of 2^31 and the clock's seconds of today.
std::vector<unsigned> seeds()
{
    std::vector<unsigned> s{0u,          1u,          2u,          127773u,
                            2147483646u, 2147483647u, 2147483648u, 2147483649u,
                            4294967294u, UINT_MAX,    1700000000u, 1800000000u};
    for (unsigned k = 3; k < 300; ++k)
        s.push_back(k * 2654435761u);
    return s;
}

TEST(AdditiveRandom, DrawsWhatTheCLibraryDrawsForEverySeed)
{
    platform::AdditiveRandom ours;
    for (const unsigned seed : seeds())
    {
        ours.seed(seed);
        srandom(seed);
        for (int i = 0; i < 1000; ++i)
        {
            const long theirs = random();
            ASSERT_EQ(ours.next(), theirs) << "seed " << seed << ", draw " << i;
        }
    }
}

TEST(AdditiveRandom, ASeedStartsTheSequenceAfresh)
{
    platform::AdditiveRandom a(42);
    std::vector<long> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(a.next());
    a.seed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.next(), first[static_cast<std::size_t>(i)]);
}

} // namespace
