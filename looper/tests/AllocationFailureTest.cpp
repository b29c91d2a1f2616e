// A buffer~ whose samples could not be allocated: the host leaves it empty with an
// error, and every routine of the library passes it by as an absent track.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "LooperFixture.h"
#include "looper/BufferWriter.h"
#include "looper/FadePerformer.h"
#include "looper/SignalBufferWriter.h"
#include "looper/TrackMixer.h"
#include <testsupport/Console.h>
#include <testsupport/TempFolder.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VINDRASOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VINDRASOL_SANITIZED 1
#endif
#endif

using namespace looper_test;
using testing::ElementsAre;
using testing::IsEmpty;

#ifdef VINDRASOL_SANITIZED
// Under a sanitizer, its own limit refuses the allocation as a full address space would.
// The sanitizer's runtime finds these only when the program exports them.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

namespace
{

// Allocations of a gigabyte or more fail from here on.
void limitAllocations()
{
#ifndef VINDRASOL_SANITIZED
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t(1) << 30);
    const rlimit address_space{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &address_space), 0);
#endif
}

} // namespace

TEST(AllocationFailure, TrackWithoutSamplesIsAbsentForEveryRoutine)
{
    limitAllocations();
    host::set_console_echo({});
    // Track 0 of loop 0 asks for 200,000,000 stereo frames, 1.6 GB of samples.
    makeTracks({16, 2}, {{"una", {200000000, 2}}});
    const t_buffer* una = buffer(0, 0);
    EXPECT_EQ(una->b_frames, 0);
    EXPECT_EQ(una->b_samples, nullptr);
    EXPECT_THAT(testsupport::errorLines(),
                ElementsAre("buffer~ una: cannot allocate 400000000 samples"));

    linesOf([] { VindrasolJNILoader::init(); });
    init();
    const std::string cancelled = "ERROR : Buffers not initialized! Operation cancelled";
    testsupport::TempFile file("track.pcm", testsupport::Bytes().text("HDR"));
    EXPECT_THAT(linesOf(
                    [&] {
                        writeOneTrackToDisk(1.0f, 1024, 100, 0, 0, 0, 2, 1000,
                                            transportText(file.path).c_str());
                    }),
                ElementsAre(cancelled));
    std::ifstream in(file.path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "HDR");

    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 1, 1.0f, 16, false); }),
                ElementsAre(cancelled));
    EXPECT_THAT(linesOf([] { TrackMixer::mixTracks(0, 0, 0, 1.0f, 16, true); }),
                ElementsAre(cancelled));
    EXPECT_THAT(linesOf([] { TrackMixer::copyFromTo(0, 1, 0, 16); }), ElementsAre(cancelled));
    EXPECT_THAT(linesOf([] { TrackMixer::copyFromTo(0, 0, 1, 16); }), ElementsAre(cancelled));

    std::vector<float> signal(16, 0.5f);
    float* signals[] = {signal.data(), signal.data()};
    const int lengths[] = {16, 16};
    const int32_t stamp = una->b_modtime;
    for (int fadeMode : {0, 1})
        EXPECT_THAT(linesOf(
                        [&]
                        {
                            SignalBufferWriter::mixToBuffer(1.0f, 1.0f, 2, signals, lengths, 0, 16,
                                                            0, 0, 0, fadeMode, 4, 0, 0, 3);
                        }),
                    IsEmpty());
    EXPECT_EQ(una->b_modtime, stamp);
    EXPECT_EQ(FadePerformer::performFade(0, 0, 2, 8, 0, 0, signal.data(), 16), 8);

    const float rate = una->b_sr;
    linesOf([] { SignalBufferWriter::setSampleRate(48000.0f); });
    EXPECT_EQ(una->b_sr, rate);
    EXPECT_EQ(buffer(0, 1)->b_sr, 48000.0f);
}
