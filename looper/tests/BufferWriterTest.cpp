/*
 * Tests the path of one track to disk: floats become PCM bytes, the path text is decoded, settings
 * and arguments are checked, and chunks are appended with pauses between them. The DiskWriter
 * fixture replaces the writer's pause and write hooks with Recorder's, which count calls and can
 * shorten, interrupt or refuse a write. Its file begins with "HDR", and appended() checks those
 * three bytes and returns the rest. Expected contents mostly come from pcm(), which runs the
 * library's own converter, so PcmConversion pins that converter with literal bytes.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

#include "LooperFixture.h"
#include "looper/BufferWriter.h"
#include <testsupport/SmallFileSystem.h>

using namespace looper_test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes pcm(const std::vector<float>& samples, int bytesPerSample)
{
    Bytes out(samples.size() * bytesPerSample);
    convertSamples(samples.data(), static_cast<int64_t>(samples.size()), bytesPerSample,
                   out.data());
    return out;
}

// Counts the pauses and the writes; a write may be cut short or refused.
struct Recorder
{
    // The hooks receive no object, so everything they count or obey has to be static.
    static inline int pauses = 0;
    static inline std::vector<useconds_t> pauseLengths;
    static inline std::vector<size_t> writes;
    static inline size_t largestWrite = 0; // 0: no limit
    static inline int interruptions = 0;
    // Index, from 0, of the first write to refuse; -1 never equals the number of writes, so none
    // is refused.
    static inline int failAtWrite = -1;
    static inline int failErrno = 0;

    static int pause(useconds_t micros)
    {
        ++pauses;
        pauseLengths.push_back(micros);
        return 0;
    }

    static ssize_t write(int fd, const void* bytes, size_t count)
    {
        // Interruptions are used up first and are not recorded, so they do not shift the write
        // that failAtWrite picks.
        if (interruptions > 0)
        {
            --interruptions;
            errno = EINTR;
            return -1;
        }
        // A refused write is not added to the list, so its size stays the same and further tries
        // are refused too.
        if (failAtWrite == static_cast<int>(writes.size()))
        {
            errno = failErrno;
            return -1;
        }
        // The size asked for is recorded before the cut, so writes shows what the writer requested
        // and not what reached the file.
        writes.push_back(count);
        if (largestWrite != 0 && count > largestWrite)
            count = largestWrite;
        return ::write(fd, bytes, count);
    }
};

class DiskWriter : public testing::Test
{
protected:
    void SetUp() override
    {
        BufferWriter::pause = Recorder::pause;
        BufferWriter::writeBytes = Recorder::write;
        // The process id keeps test processes running side by side off each other's file.
        file = testing::TempDir() + "track_" + std::to_string(::getpid()) + ".pcm";
        // The writer does not create a missing file, so it has to exist before a test writes.
        std::ofstream(file, std::ios::binary) << "HDR";
    }

    void TearDown() override { std::remove(file.c_str()); }

    // Returns the lines printed by the write. The default chunk and pause settings equal those of
    // a newly made writer.
    std::vector<std::string> write(int loop, int track, int startFrame, int bytesPerSample,
                                   int nbSamples, float chunkFactor = 1.0f, int chunkFrames = 1024,
                                   int pauseMicros = 1000)
    {
        return linesOf(
            [&]
            {
                writeOneTrackToDisk(chunkFactor, chunkFrames, pauseMicros, loop, track, startFrame,
                                    bytesPerSample, nbSamples, transportText(file).c_str());
            });
    }

    Bytes appended()
    {
        Bytes all = contents(file);
        EXPECT_GE(all.size(), 3u);
        EXPECT_EQ(std::string(all.begin(), all.begin() + 3), "HDR");
        return Bytes(all.begin() + 3, all.end());
    }

    std::string file;
};

} // namespace

TEST(PcmConversion, ClipsAndTruncatesTowardZeroBigEndian)
{
    // This is 1 - 2^-24; times 2^31 it gives 2^31 - 128, or 7F FF FF 80, so only the four-byte
    // form can tell it from 1.0.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x;
        Bytes two, three, four;
    };
    const Case cases[] = {
        {1.0f, {0x7F, 0xFF}, {0x7F, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFF}},
        {2.5f, {0x7F, 0xFF}, {0x7F, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFF}},
        {-1.0f, {0x80, 0x00}, {0x80, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x00}},
        {-7.0f, {0x80, 0x00}, {0x80, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x00}},
        {0.5f, {0x40, 0x00}, {0x40, 0x00, 0x00}, {0x40, 0x00, 0x00, 0x00}},
        {-0.5f, {0xC0, 0x00}, {0xC0, 0x00, 0x00}, {0xC0, 0x00, 0x00, 0x00}},
        {-0.0001f, {0xFF, 0xFD}, {0xFF, 0xFC, 0xBA}, {0xFF, 0xFC, 0xB9, 0x24}},
        {belowOne, {0x7F, 0xFF}, {0x7F, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0x80}},
        {nan, {0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(pcm({c.x}, 2), c.two) << c.x;
        EXPECT_EQ(pcm({c.x}, 3), c.three) << c.x;
        EXPECT_EQ(pcm({c.x}, 4), c.four) << c.x;
    }
    EXPECT_THAT(pcm({1.0f, -1.0f, 0.5f, -0.5f}, 2),
                ElementsAre(0x7F, 0xFF, 0x80, 0x00, 0x40, 0x00, 0xC0, 0x00));
}

TEST(PathTransport, TwoCharactersCarryEachByteLowBitsFirst)
{
    const auto decode = [](const char* text)
    {
        // The decoded path is a new[] array that the caller owns, so it is copied and then freed
        // with delete[].
        char* path = decodePath(text);
        std::string result(path);
        delete[] path;
        return result;
    };
    // 'O' is 0x4F and 'B' is 0x42; their low halves F and 2, low one first, make 0x2F, the slash.
    EXPECT_EQ(decode("OB"), "/");
    EXPECT_EQ(decode(transportText("/tmp/a b.pcm").c_str()), "/tmp/a b.pcm");
    // Only the low four bits of each character count; an odd last one is ignored.
    EXPECT_EQ(decode("\x7F\x72"
                     "a"),
              "/");
    EXPECT_EQ(decode(""), "");
}

// A write before init is refused with a message, and a second init must keep the first writer
// rather than replace it.
TEST_F(DiskWriter, InitMakesOneWriterWithItsFirstSettings)
{
    EXPECT_THAT(
        write(0, 0, 0, 2, 4),
        ElementsAre("ERROR : init must be called in java class BufferDiskWriterWorkerStub"));
    init();
    BufferWriter* first = BufferWriter::writer;
    ASSERT_NE(first, nullptr);
    init();
    EXPECT_EQ(BufferWriter::writer, first);
    EXPECT_EQ(first->bytesPerSample, 2);
    EXPECT_EQ(first->chunkFrames, 1024);
    EXPECT_EQ(first->chunkFactor, 1.0f);
    EXPECT_EQ(first->pauseMicros, 1000);
    EXPECT_EQ(first->getChunkFrames(), 1024);
    // init reserves no conversion buffer; its size is zero until a track is written.
    EXPECT_EQ(first->convBufBytes, 0);
    EXPECT_EQ(Recorder::pauses, 0);
    EXPECT_THAT(appended(), IsEmpty());
}

// Loop 3 is out of range, so each write here fails, yet the chunk and pause settings it brought
// must already be stored.
TEST_F(DiskWriter, ChunkSettingsAreKeptEvenWhenTheWriteIsRefused)
{
    makeTracksAndSetUp({16, 1});
    init();
    BufferWriter& writer = *BufferWriter::writer;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int chunkFrames;
        float chunkFactor;
        int16_t storedFrames;
        int16_t chunk;
    };
    // The frame count is cut to 16 bits and then raised to at least 4: 70000 - 65536 = 4464, while
    // 40000 becomes -25536 and so 4. The chunk is that count times the factor, held between 1 and
    // 32767: 30000 * 2 = 60000 gives 32767, and a zero, negative or NaN factor gives 1.
    const Case cases[] = {
        {2, 1.0f, 4, 4},          {1024, 0.5f, 1024, 512}, {70000, 1.0f, 4464, 4464},
        {40000, 1.0f, 4, 4},      {1024, 0.0f, 1024, 1},   {1024, -2.0f, 1024, 1},
        {1024, nan, 1024, 1},     {4, 1e-6f, 4, 1},        {30000, 2.0f, 30000, 32767},
        {1000, 2.5f, 1000, 2500},
    };
    for (const Case& c : cases)
    {
        EXPECT_THAT(write(3, 0, 0, 2, 4, c.chunkFactor, c.chunkFrames),
                    ElementsAre("ERROR : copy:loopSource: incorrect parameter loop=3"));
        EXPECT_EQ(writer.chunkFrames, c.storedFrames) << c.chunkFrames << " x " << c.chunkFactor;
        EXPECT_EQ(writer.getChunkFrames(), c.chunk) << c.chunkFrames << " x " << c.chunkFactor;
    }
    write(3, 0, 0, 2, 4, 1.0f, 1024, 5000);
    EXPECT_EQ(writer.pauseMicros, 5000);
    // A pause of 50 is not accepted and leaves the earlier 5000 in force.
    write(3, 0, 0, 2, 4, 1.0f, 1024, 50);
    EXPECT_EQ(writer.pauseMicros, 5000);
    write(0, 0, 0, 3, 0);
    EXPECT_EQ(writer.bytesPerSample, 2); // stored only once the checks pass
    EXPECT_THAT(appended(), IsEmpty());
    EXPECT_EQ(Recorder::pauses, 0);
}

TEST_F(DiskWriter, ChecksComeInOrderAndOpenNothing)
{
    makeTracksAndSetUp({16, 1}, {{"septc", kNoTrack}});
    init();
    struct Case
    {
        int loop, track, startFrame, bytesPerSample, nbSamples;
        std::string line;
    };
    // Several cases break more than one rule, and the line expected shows which check comes first:
    // loop, then track, then sample count, then bytes per sample. In the late cases 10 + 8 = 18
    // passes the 16 frames, and a start of -1 lies before them.
    const Case cases[] = {
        {-1, 10, 0, 1, 0, "ERROR : copy:loopSource: incorrect parameter loop=-1"},
        {3, 0, 0, 2, 4, "ERROR : copy:loopSource: incorrect parameter loop=3"},
        {0, 10, 0, 1, 0, "ERROR : copy:firstTrack: incorrect parameter track=10"},
        {0, -1, 0, 2, 4, "ERROR : copy:firstTrack: incorrect parameter track=-1"},
        {0, 0, 0, 1, 0, "ERROR : copy:nothing to copy, nbSamples<=0"},
        {0, 0, 0, 2, -5, "ERROR : copy:nothing to copy, nbSamples<=0"},
        {0, 0, 0, 1, 4, "ERROR : BufferWriter to disk: incorrect bytesPerSample=1"},
        {0, 0, 0, 5, 4, "ERROR : BufferWriter to disk: incorrect bytesPerSample=5"},
        {2, 6, 0, 2, 4, "ERROR : Buffers not initialized! Operation cancelled"},
        {0, 0, 10, 2, 8,
         "ERROR : copy:Can't read 8 samples from read start position 10 because buffer length 16 "
         "is too short! Operation cancelled"},
        {0, 0, -1, 2, 8,
         "ERROR : copy:Can't read 8 samples from read start position -1 because buffer length 16 "
         "is too short! Operation cancelled"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(write(c.loop, c.track, c.startFrame, c.bytesPerSample, c.nbSamples),
                    ElementsAre(c.line));
    EXPECT_THAT(appended(), IsEmpty());
    EXPECT_EQ(Recorder::pauses, 0);
    EXPECT_THAT(Recorder::writes, IsEmpty());
}

// Ten mono frames in chunks of 4 at two bytes each make writes of 8, 8 and 4 bytes.
TEST_F(DiskWriter, AppendsChunksWithAPauseBeforeEveryCycle)
{
    makeTracksAndSetUp({10, 1});
    std::vector<float> track(10);
    for (int i = 0; i < 10; ++i)
        track[i] = static_cast<float>(i) * 0.0625f;
    fill(buffer(1, 2), track);
    init();
    EXPECT_THAT(write(1, 2, 0, 2, 10, 1.0f, 4, 250), IsEmpty());
    EXPECT_THAT(Recorder::writes, ElementsAre(8, 8, 4));
    // Five pauses stand against three writes, so a pause does not mean that bytes follow it.
    EXPECT_EQ(Recorder::pauses, 5);
    EXPECT_THAT(Recorder::pauseLengths, testing::Each(250u));
    EXPECT_EQ(appended(), pcm(track, 2));
    EXPECT_EQ(BufferWriter::writer->running, 0);
    EXPECT_EQ(BufferWriter::writer->framesWritten, 10);
    EXPECT_EQ(BufferWriter::writer->convBufBytes, 8);

    // Later writes follow directly; the conversion buffer only grows.
    EXPECT_THAT(write(1, 2, 6, 3, 3, 0.5f, 4), IsEmpty());
    // This chunk is 4 * 0.5 = 2 frames of three bytes, 6 in all, which fits in the 8 bytes already
    // held.
    EXPECT_EQ(BufferWriter::writer->convBufBytes, 8);
    Bytes expected = pcm(track, 2);
    const Bytes tail = pcm({track[6], track[7], track[8]}, 3);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(appended(), expected);
}

TEST_F(DiskWriter, WritesFramesOfEveryChannelAndShortensToTheTrack)
{
    makeTracksAndSetUp({1000, 1}, {{"deuxb", {3, 2}}});
    fill(buffer(1, 1), {0.5f, -0.5f, 0.25f, -0.25f, 1.0f, -1.0f});
    init();
    // Start and count are in frames, not samples: skipping one stereo frame leaves the last four
    // values.
    EXPECT_THAT(write(1, 1, 1, 4, 2, 1.0f, 4), IsEmpty());
    EXPECT_EQ(appended(), pcm({0.25f, -0.25f, 1.0f, -1.0f}, 4));

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "HDR";
    Recorder::writes.clear();
    // A count longer than the track is shortened to its 1000 frames instead of being refused, and
    // at two bytes each they fit in a single chunk.
    EXPECT_THAT(write(0, 0, 0, 2, 5000), IsEmpty());
    EXPECT_EQ(appended().size(), 2000u);
    EXPECT_THAT(Recorder::writes, ElementsAre(2000));
}

TEST_F(DiskWriter, ShortAndInterruptedWritesAreCompleted)
{
    makeTracksAndSetUp({10, 1});
    std::vector<float> track(10, -0.75f);
    fill(buffer(0, 3), track);
    init();
    // A chunk of 4 frames takes 12 bytes, so at 3 bytes a time it needs four writes, after two
    // interrupted tries.
    Recorder::largestWrite = 3;
    Recorder::interruptions = 2;
    EXPECT_THAT(write(0, 3, 0, 3, 10, 1.0f, 4), IsEmpty());
    EXPECT_EQ(appended(), pcm(track, 3));
}

TEST_F(DiskWriter, FailedWriteIsReportedAndStopsTheTrack)
{
    makeTracksAndSetUp({10, 1});
    init();
    // The first chunk of 8 bytes gets through and the second is refused, so no third may be tried.
    Recorder::failAtWrite = 1;
    Recorder::failErrno = ENOSPC;
    EXPECT_THAT(
        write(0, 3, 0, 2, 10, 1.0f, 4),
        ElementsAre("ERROR : BufferWriter:Error while writing output file " + file + ". errno=28"));
    EXPECT_THAT(Recorder::writes, ElementsAre(8));
    EXPECT_EQ(appended().size(), 8u);
    EXPECT_EQ(BufferWriter::writer->running, 0);
    // fcntl fails on a descriptor that is no longer open, which shows that the error path closed
    // the file.
    EXPECT_EQ(::fcntl(BufferWriter::writer->fd, F_GETFD), -1); // closed
}

TEST_F(DiskWriter, WriteCutShortWithinAFrameKeepsWholeFramesOnly)
{
    makeTracksAndSetUp({10, 2});
    std::vector<float> track(20, 0.25f);
    fill(buffer(0, 3), track);
    init();
    Recorder::largestWrite = 14; // two frames of six bytes and two bytes of the third
    Recorder::failAtWrite = 1;
    Recorder::failErrno = ENOSPC;
    EXPECT_THAT(
        write(0, 3, 0, 3, 10, 1.0f, 4),
        ElementsAre("ERROR : BufferWriter:Error while writing output file " + file + ". errno=28"));
    EXPECT_EQ(BufferWriter::writer->framesWritten, 2);
    // Of the 14 bytes that reached the file only 12, two whole frames, may remain; otherwise a
    // later append would start in the middle of a frame.
    EXPECT_EQ(appended(), pcm(std::vector<float>(4, 0.25f), 3));
}

// A real file system that fills up within a frame.
TEST_F(DiskWriter, FullDiskEndsTheFileOnTheLastFrameCounted)
{
    testsupport::SmallFileSystem disk(16384);
    if (!disk.mounted())
        GTEST_SKIP() << "this machine gives a test no file system of its own";
    const std::string full = disk.file("track.pcm");
    std::ofstream(full, std::ios::binary) << "HDR";
    // 5000 stereo frames of three bytes need 30000 bytes, more than the 16384 the file system is
    // made with.
    makeTracksAndSetUp({5000, 2});
    std::vector<float> track(10000);
    for (size_t i = 0; i < track.size(); ++i)
        track[i] = static_cast<float>(i % 1000) * 0.001f - 0.5f;
    fill(buffer(2, 4), track);
    init();
    const auto lines = linesOf(
        [&]
        { writeOneTrackToDisk(1.0f, 1024, 1000, 2, 4, 0, 3, 5000, transportText(full).c_str()); });
    EXPECT_THAT(lines, ElementsAre("ERROR : BufferWriter:Error while writing output file " + full +
                                   ". errno=28"));
    const int frames = BufferWriter::writer->framesWritten;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 5000);
    const Bytes held = contents(full);
    // The file must hold the header and six bytes for each frame counted, with no partial frame
    // behind them.
    ASSERT_EQ(held.size(), 3 + 6 * static_cast<size_t>(frames));
    EXPECT_EQ(Bytes(held.begin() + 3, held.end()),
              pcm(std::vector<float>(track.begin(), track.begin() + 2 * frames), 3));
}

// On Linux /dev/full can be opened, but each write to it fails with ENOSPC, so the error comes
// before any frame is counted.
TEST_F(DiskWriter, FullDeviceTakesNoFrame)
{
    makeTracksAndSetUp({10, 1});
    init();
    const auto lines = linesOf(
        [&] {
            writeOneTrackToDisk(1.0f, 4, 1000, 0, 0, 0, 2, 10, transportText("/dev/full").c_str());
        });
    EXPECT_THAT(lines, ElementsAre("ERROR : BufferWriter:Error while writing output file "
                                   "/dev/full. errno=28"));
    EXPECT_EQ(BufferWriter::writer->framesWritten, 0);
}

TEST_F(DiskWriter, ReadOnlyFileSystemRefusesTheOpen)
{
    testsupport::SmallFileSystem disk(16384);
    if (!disk.mounted())
        GTEST_SKIP() << "this machine gives a test no file system of its own";
    const std::string locked = disk.file("track.pcm");
    // The header has to be written before the file system turns read-only.
    std::ofstream(locked, std::ios::binary) << "HDR";
    ASSERT_TRUE(disk.makeReadOnly());
    makeTracksAndSetUp({10, 1});
    init();
    const auto lines = linesOf(
        [&] { writeOneTrackToDisk(1.0f, 4, 1000, 0, 0, 0, 2, 10, transportText(locked).c_str()); });
    EXPECT_THAT(lines, ElementsAre("ERROR : BufferWriter:Error while opening output file " +
                                   locked + " to save buffer. errno=30"));
    EXPECT_EQ(contents(locked), (Bytes{'H', 'D', 'R'}));
    // No pause was made, so the file is opened before the first cycle starts.
    EXPECT_EQ(Recorder::pauses, 0);
}

TEST_F(DiskWriter, MissingFileIsNeitherCreatedNorWritten)
{
    makeTracksAndSetUp({10, 1});
    init();
    const std::string missing = file + ".missing";
    const auto lines = linesOf(
        [&]
        { writeOneTrackToDisk(1.0f, 4, 1000, 0, 0, 0, 2, 10, transportText(missing).c_str()); });
    // Error 2 is ENOENT: the file is opened without being created, as the access check below
    // confirms.
    EXPECT_THAT(lines, ElementsAre("ERROR : BufferWriter:Error while opening output file " +
                                   missing + " to save buffer. errno=2"));
    EXPECT_NE(::access(missing.c_str(), F_OK), 0);
    EXPECT_EQ(Recorder::pauses, 0);

    // An odd last character of the text is not part of the path.
    EXPECT_THAT(linesOf(
                    [&] {
                        writeOneTrackToDisk(1.0f, 4, 1000, 0, 0, 0, 2, 10,
                                            (transportText(file) + "A").c_str());
                    }),
                IsEmpty());
    // The extra "A" was dropped and the fixture's own file found: 10 frames of two bytes.
    EXPECT_EQ(appended().size(), 20u);
}
