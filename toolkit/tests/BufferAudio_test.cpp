/*
 * Checks the life of a sample buffer: setSize takes the dimensions, allocate makes one array for
 * all channels and points mono, left and right into it, and clear returns the record to empty.
 * Misuse shows up in two ways, as a false result from allocate or as a line on the host console.
 * That console is shared between tests, so those that read errorLines clear it first.
 */
#include "toolkit/BufferAudio.h"

#include <cstdint>

#include "host/runtime.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include <testsupport/Console.h>

using testing::ElementsAre;
using testsupport::errorLines;

namespace
{

const char kSizeNotDefined[] = "Calling BufferAudio::setSize(...) but buffer size not defined";

struct SizeCase
{
    int channels;
    int frames;
    int sampleCount;
    // Counted in samples: 0 for mono, where right aliases data, and the capacity from two channels
    // up. Three channels of 100 frames still give 100, with 300 samples in all.
    long rightOffset; // right - data
};

class BufferAudioSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(BufferAudioSizes, ChannelsStartCapacityApart)
{
    const SizeCase c = GetParam();
    host::console_clear();
    BufferAudio b("name", "path");
    b.setSize(c.channels, c.frames);
    ASSERT_TRUE(b.allocate());
    EXPECT_EQ(b.capacity, c.frames);
    EXPECT_EQ(b.sampleCount, c.sampleCount);
    EXPECT_NE(b.data, nullptr);
    EXPECT_EQ(b.mono, b.data);
    EXPECT_EQ(b.left, b.data);
    EXPECT_EQ(b.right - b.data, c.rightOffset);
    EXPECT_FALSE(b.loaded);
    // A zero size is no failure: allocate still succeeds with a non-null data pointer, and exactly
    // one error is logged.
    if (c.sampleCount == 0)
    {
        EXPECT_THAT(errorLines(), ElementsAre(kSizeNotDefined));
    }
    else
    {
        EXPECT_TRUE(errorLines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BufferAudioSizes,
                         testing::Values(SizeCase{1, 100, 100, 0}, SizeCase{2, 100, 200, 100},
                                         SizeCase{3, 100, 300, 100}, SizeCase{2, 0, 0, 0},
                                         SizeCase{0, 0, 0, 0}));

TEST(BufferAudio, StartsEmptyWithOwnedCopiesOfItsNames)
{
    // A writable array, so that changing it after construction would show through if the record
    // had kept the caller's pointer.
    char name[] = "drone";
    BufferAudio b(name, nullptr);
    name[0] = 'X';
    EXPECT_STREQ(b.name, "drone");
    EXPECT_EQ(b.path, nullptr);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.right, nullptr);
    EXPECT_EQ(b.sampleCount, 0);
    EXPECT_EQ(b.sampleRate, 0.0f);
    EXPECT_FALSE(b.loaded);
}

TEST(BufferAudio, ClearReleasesSamplesAndKeepsNames)
{
    BufferAudio b("n", "p");
    // Set to a non-default value, as loaded is below, so that the reset by clear can be seen.
    b.sampleRate = 44100.0f;
    b.setSize(2, 10);
    ASSERT_TRUE(b.allocate());
    b.loaded = true;
    b.clear();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.mono, nullptr);
    EXPECT_EQ(b.left, nullptr);
    EXPECT_EQ(b.right, nullptr);
    EXPECT_EQ(b.channels, 0);
    EXPECT_EQ(b.frames, 0);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.sampleCount, 0);
    EXPECT_EQ(b.sampleRate, 0.0f);
    EXPECT_FALSE(b.loaded);
    EXPECT_STREQ(b.name, "n");
    EXPECT_STREQ(b.path, "p");
}

// A second sizing of a record that holds samples: the old array goes (the leak
// checker sees it), and the sizes never describe more than the array held.
TEST(BufferAudio, ResizingAnAllocatedRecordReleasesItsSamples)
{
    host::console_clear();
    BufferAudio b("n", "p");
    b.setSize(1, 10);
    ASSERT_TRUE(b.allocate());
    b.setSize(2, 1000);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.right, nullptr);
    ASSERT_TRUE(b.allocate());
    EXPECT_EQ(b.right - b.data, 1000);
    // The last sample of 2 x 1000, which lies outside the first array of 10.
    b.data[1999] = 1.0f;
    // Allocating twice still returns true but logs the second error expected below.
    ASSERT_TRUE(b.allocate());
    EXPECT_THAT(errorLines(),
                ElementsAre("Calling BufferAudio::setSize(...) but buffer already allocated",
                            "Calling BufferAudio::allocate(...) but buffer already allocated"));
}

// Sizes no header can honestly give: the record stays unallocatable so that the
// reader fails the load before any sample is written.
TEST(BufferAudio, RefusesSizesBeyondItsCounts)
{
    // 2 x 0x40000000 is 2^31, one past the largest 32-bit int, and 65535 x 65537 is 2^32 - 1,
    // which would wrap to -1. Zero channels are refused here because frames is 5, whereas 0 x 0 is
    // accepted above.
    const int64_t cases[][2] = {{2, 0x40000000},   {0, 5},        {-1, 10}, {1, -1},
                                {1, 0x80000000LL}, {65535, 65537}};
    for (const auto& c : cases)
    {
        BufferAudio b("n", "p");
        b.setSize(c[0], c[1]);
        EXPECT_FALSE(b.allocate()) << c[0] << " x " << c[1];
        EXPECT_EQ(b.data, nullptr);
        EXPECT_EQ(b.sampleCount, 0);
        EXPECT_EQ(b.frames, 0);
    }
}

} // namespace
