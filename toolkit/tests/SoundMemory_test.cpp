// A sound whose samples cannot be allocated says so, in every format, and loads as
// nothing: the address space is limited to what the test holds and 512 MB more, and
// each file's header asks for 200,000,000 samples (800 MB).
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "host/runtime.h"
#include "toolkit/AudioResource.h"
#include "gtest/gtest.h"
#include <testsupport/Bytes.h>
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOUND_MEMORY_SANITIZED 1
// Under a sanitizer its own limit refuses the allocation as a full address space would.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=512";
}
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=512";
}
#endif

using testsupport::Bytes;
using testsupport::TempFile;

namespace
{

const uint32_t kFrames = 200000000;

void limitAddressSpace()
{
#ifndef SOUND_MEMORY_SANITIZED
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t(512) << 20);
    const rlimit space{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &space), 0);
#endif
}

// With its first chunk of frames, which the reader takes before the samples' room.
Bytes spcmi()
{
    Bytes b;
    b.text("ver=1,ch=1,bps=2,sr=44100,frames=" + std::to_string(kFrames) +
           ",dataStart=64,name=big\n");
    while (b.size() < 64 + 2 * 16384)
        b.u8(0);
    return b;
}

Bytes wave()
{
    return Bytes()
        .text("RIFF")
        .le32(36 + 2 * kFrames)
        .text("WAVEfmt ")
        .le32(16)
        .le16(1)
        .le16(1)
        .le32(44100)
        .le32(88200)
        .le16(2)
        .le16(16)
        .text("data")
        .le32(2 * kFrames)
        .le16(0);
}

Bytes aiff()
{
    return Bytes()
        .text("FORM")
        .be32(46 + 2 * kFrames)
        .text("AIFFCOMM")
        .be32(18)
        .be16(1)
        .be32(kFrames)
        .be16(16)
        .ext80(44100)
        .text("SSND")
        .be32(8 + 2 * kFrames)
        .be32(0)
        .be32(0)
        .be16(0);
}

} // namespace

TEST(SoundMemory, ASoundTooLargeForMemorySaysSoInEveryFormat)
{
    limitAddressSpace();
    struct Case
    {
        const char* name;
        Bytes bytes;
    } cases[] = {{"big.spcmi", spcmi()}, {"big.wav", wave()}, {"big.aiff", aiff()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFile file(c.name, c.bytes);
        host::console_clear();
        AudioResource sound(file.path.c_str());
        EXPECT_FALSE(sound.loaded);
        EXPECT_EQ(sound.buffer, nullptr);
        const std::vector<std::string> lines = testsupport::errorLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "not enough memory for 200000000 samples of " + file.path);
    }
}
