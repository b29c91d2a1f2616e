#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "host/runtime.h"
#include "tampura/RetiredSounds.h"
#include "tampura/TampuraGenerator.h"
#include "tampura/TampuraSoundFile.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/SharedSounds.h"

using namespace testsupport;

namespace
{

TampuraSoundFile* fileNamed(TampuraGenerator& g, const std::string& name)
{
    for (auto* node = g.soundFiles.first(); node != nullptr; node = node->next)
        if (node->item != nullptr && node->item->name != nullptr && name == node->item->name)
            return node->item;
    return nullptr;
}

int listedFiles(TampuraGenerator& g)
{
    int listed = 0;
    for (auto* node = g.soundFiles.first(); node != nullptr; node = node->next)
        listed += node->item != nullptr ? 1 : 0;
    return listed;
}

struct Files : testing::Test
{
    void SetUp() override
    {
        host::set_console_echo({});
        a = dir.file("a.wav");
        b = dir.file("b.wav");
        ASSERT_TRUE(writeWave(a, 400, 1, steady(0.5f)));
        ASSERT_TRUE(writeWave(b, 300, 1, steady(0.25f)));
        host::console_clear();
    }

    TempFolder dir;
    std::string a, b;
    TampuraGenerator g{0, true, 1010};
};

} // namespace

TEST_F(Files, StringsShareOneLoadAndTheLastToLeaveReleasesIt)
{
    EXPECT_TRUE(g.selectFile(0, a.c_str()));
    std::filesystem::remove(a); // a second load would fail now
    EXPECT_TRUE(g.selectFile(1, a.c_str()));
    TampuraSoundFile* fa = fileNamed(g, a);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fa->buffer, nullptr);
    EXPECT_EQ(fa->refCount, 2);
    EXPECT_EQ(g.strings[0].player.buffer, fa->buffer);
    EXPECT_EQ(g.strings[1].player.buffer, fa->buffer);
    EXPECT_STREQ(g.strings[1].name, a.c_str());

    EXPECT_TRUE(g.selectFile(0, b.c_str()));
    EXPECT_NE(fa->buffer, nullptr);
    EXPECT_EQ(fa->refCount, 1);
    EXPECT_TRUE(g.selectFile(1, b.c_str()));
    EXPECT_EQ(fileNamed(g, a), nullptr) << "released and no longer listed";
    EXPECT_EQ(fileNamed(g, b)->refCount, 2);
    EXPECT_TRUE(errorLines().empty());

    // A released file loads again when next chosen.
    ASSERT_TRUE(writeWave(a, 200, 1, steady(0.5f)));
    EXPECT_TRUE(g.selectFile(2, a.c_str()));
    ASSERT_NE(fileNamed(g, a), nullptr);
    ASSERT_NE(fileNamed(g, a)->buffer, nullptr);
    EXPECT_EQ(fileNamed(g, a)->buffer->frames, 200);

    // However many names a patch sends, the list holds only those the strings select.
    for (int n = 0; n < 50; ++n)
        g.selectFile(n % 5, dir.file("missing" + std::to_string(n) + ".wav").c_str());
    EXPECT_EQ(listedFiles(g), 5);
}

TEST_F(Files, ReselectingKeepsCountsAndWrapsThePlayingPosition)
{
    ASSERT_TRUE(g.selectFile(0, a.c_str()));
    StringPlayer& p = g.strings[0].player;
    p.state = 1;
    p.position = 1000.7;
    p.loop = true;
    EXPECT_TRUE(g.selectFile(0, a.c_str()));
    EXPECT_EQ(fileNamed(g, a)->refCount, 1);
    EXPECT_EQ(p.position, 200.0);
    EXPECT_EQ(p.state, 1) << "a sounding string goes on in its new sound";
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(p.regionEnd, 400);

    EXPECT_FALSE(g.selectFile(0, dir.file("missing.wav").c_str()));
    EXPECT_EQ(p.position, 0.0);
    EXPECT_EQ(p.buffer, nullptr);
}

// A file that cannot be read is tried again whenever a string selects it, whatever
// other strings hold, and says why each time: repaired, it sounds.
TEST_F(Files, AFailedFileIsTriedAgainAtEverySelection)
{
    const std::string later = dir.file("later.wav");
    EXPECT_FALSE(g.selectFile(0, later.c_str()));
    const auto lines = errorLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "TampuraSoundFile resource \"" + later + "\" not found");

    host::console_clear();
    EXPECT_FALSE(g.selectFile(1, later.c_str()));
    EXPECT_EQ(errorLines(), lines) << "string 0 still names it: tried again all the same";

    ASSERT_TRUE(writeWave(later, 100, 1, steady(0.5f)));
    host::console_clear();
    EXPECT_TRUE(g.selectFile(0, later.c_str()));
    EXPECT_TRUE(errorLines().empty());
    ASSERT_NE(g.strings[0].player.buffer, nullptr);
    EXPECT_EQ(g.strings[0].player.buffer->frames, 100);
    EXPECT_EQ(g.strings[1].player.buffer, nullptr) << "string 1 keeps what it got";
    EXPECT_TRUE(g.selectFile(1, later.c_str()));
    EXPECT_EQ(g.strings[1].player.buffer, g.strings[0].player.buffer);
    EXPECT_EQ(fileNamed(g, later)->refCount, 2);
    EXPECT_EQ(listedFiles(g), 1) << "the failed files went";

    host::console_clear();
    EXPECT_FALSE(g.selectFile(3, "x.mp3"));
    EXPECT_EQ(errorLines(),
              (std::vector<std::string>{"Sound file x.mp3 is neither AIFF nor WAVE nor SPCMI",
                                        "TampuraSoundFile resource \"x.mp3\" not found"}));
}

TEST_F(Files, ForAllCallsEveryStringEvenAfterAFailure)
{
    EXPECT_FALSE(g.selectFileForAll("y.mp3"));
    EXPECT_EQ(errorLines().size(), 10u) << "each string tries";
    EXPECT_TRUE(g.selectFileForAll(a.c_str()));
    for (TampuraString& s : g.strings)
        EXPECT_STREQ(s.name, a.c_str());
    EXPECT_EQ(fileNamed(g, a)->refCount, 5);
    EXPECT_EQ(listedFiles(g), 1);
}

TEST_F(Files, ANullFileForgetsTheSoundWithoutReleasingIt)
{
    ASSERT_TRUE(g.selectFile(0, a.c_str()));
    TampuraString& s = g.strings[0];
    s.player.position = 123.0;
    EXPECT_FALSE(s.setSoundFile(nullptr));
    EXPECT_STREQ(s.name, "");
    EXPECT_EQ(s.player.position, 0.0);
    EXPECT_EQ(s.player.buffer, nullptr);
    EXPECT_TRUE(g.selectFile(0, b.c_str()));
    EXPECT_EQ(fileNamed(g, a)->refCount, 1) << "the old file was forgotten, not released";
    EXPECT_NE(fileNamed(g, a)->buffer, nullptr);

    // Null and empty names: no load, no message.
    host::console_clear();
    EXPECT_FALSE(g.selectFile(1, nullptr));
    EXPECT_FALSE(g.selectFile(2, ""));
    EXPECT_STREQ(g.strings[1].name, "");
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(Files, CacheResourcesAreSharedAndAnEmptyIdIsNoSound)
{
    EXPECT_TRUE(g.strings[0].setAudioResource(a.c_str()));
    EXPECT_TRUE(g.strings[1].setAudioResource(a.c_str()));
    EXPECT_NE(g.strings[0].player.buffer, nullptr);
    EXPECT_EQ(g.strings[0].player.buffer, g.strings[1].player.buffer);
    EXPECT_STREQ(g.strings[1].name, a.c_str());
    EXPECT_EQ(g.soundFiles.first()->item, nullptr) << "the cache is not the file list";

    host::console_clear();
    EXPECT_FALSE(g.strings[0].setAudioResource(""));
    EXPECT_FALSE(g.strings[1].setAudioResource(nullptr));
    EXPECT_EQ(g.strings[0].player.buffer, nullptr);
    EXPECT_EQ(g.strings[1].player.buffer, nullptr);
    EXPECT_TRUE(errorLines().empty());
}

// A name longer than a string keeps must still find its own file when the string
// moves on, and never a file named by its first 511 characters.
TEST_F(Files, LongNamesAreCountedByTheirWholeName)
{
    std::string folder = dir.path();
    while (folder.size() < 420)
    {
        folder += "/" + std::string(100, 'd');
        std::filesystem::create_directory(folder);
    }
    const std::string prefix = folder + "/" + std::string(511 - folder.size() - 5, 'n') + ".wav";
    const std::string whole = prefix + std::string(80, 'x') + ".wav";
    ASSERT_EQ(prefix.size(), 511u);
    ASSERT_TRUE(writeWave(prefix, 100, 1, steady(0.5f)));
    ASSERT_TRUE(writeWave(whole, 100, 1, steady(0.5f)));

    ASSERT_TRUE(g.selectFile(1, prefix.c_str()));
    ASSERT_TRUE(g.selectFile(0, whole.c_str()));
    EXPECT_STREQ(g.strings[0].name, prefix.c_str()) << "the kept name is cut";
    ASSERT_TRUE(g.selectFile(0, b.c_str()));

    TampuraSoundFile* held = fileNamed(g, prefix);
    EXPECT_EQ(held->refCount, 1);
    ASSERT_NE(held->buffer, nullptr);
    EXPECT_EQ(g.strings[1].player.buffer, held->buffer);
    EXPECT_EQ(fileNamed(g, whole), nullptr) << "released, not mistaken for the held prefix";
}

// Samples let go while the audio thread is inside a vector wait for its end; between
// vectors they go at once, since the next vector takes up the new sounds first.
TEST(RetiredSounds, SamplesWaitForTheVectorUnderWay)
{
    RetiredSounds retired;
    retired.retire(new BufferAudio("idle", nullptr));
    EXPECT_EQ(retired.waiting(), 0u);

    retired.vectorStarts();
    retired.retire(new BufferAudio("during", nullptr));
    retired.collect();
    EXPECT_EQ(retired.waiting(), 1u) << "the vector still runs";
    retired.vectorEnds();
    retired.vectorStarts(); // the next one has begun: the first is over
    retired.collect();
    EXPECT_EQ(retired.waiting(), 0u);

    retired.retire(new BufferAudio("at the end", nullptr));
    EXPECT_EQ(retired.waiting(), 1u) << "and freed when the list itself goes";
}

// Generators of one module that select the same file play one copy of it; a swap
// gives the copy back only once the generator's vector under way has ended, and
// the last holder's swap frees it.
TEST_F(Files, GeneratorsShareOneCopyUntilTheLastLetsItGo)
{
    TampuraGenerator other{0, true, 1010};
    ASSERT_TRUE(g.selectFile(0, a.c_str()));
    ASSERT_TRUE(other.selectFile(2, a.c_str()));
    BufferAudio* shared = g.strings[0].player.buffer;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(other.strings[2].player.buffer, shared);
    EXPECT_EQ(SharedSounds::holds(shared), 2);

    other.retiredSounds.vectorStarts();
    ASSERT_TRUE(other.selectFile(2, b.c_str()));
    EXPECT_EQ(SharedSounds::holds(shared), 2) << "the other's vector may still read it";
    other.retiredSounds.vectorEnds();
    other.retiredSounds.collect();
    EXPECT_EQ(SharedSounds::holds(shared), 1);
    EXPECT_EQ(shared->data[0], 0.5f) << "still whole for the generator that plays it";

    ASSERT_TRUE(g.selectFile(0, b.c_str()));
    EXPECT_EQ(SharedSounds::holds(shared), 0);
    EXPECT_EQ(g.strings[0].player.buffer, other.strings[2].player.buffer);
    EXPECT_TRUE(errorLines().empty());
}

// Files a user repairs, rewrites or mistakes for sounds: strings 0 and 1 select the
// file as it was, string 2 selects it after the change. What each plays, and the
// console line that tells.
TEST_F(Files, FilesChangedOrNotSoundsAreReadAsTheyAreNow)
{
    const auto cut = [](const std::string& path)
    {
        ASSERT_TRUE(writeWave(path, 400, 1, steady(0.5f)));
        std::filesystem::resize_file(path, 100);
    };
    const auto good = [](const std::string& path)
    { ASSERT_TRUE(writeWave(path, 400, 1, steady(0.5f))); };
    const auto moved = [](const std::string& path)
    {
        ASSERT_TRUE(writeWave(path + ".new", 300, 1, steady(0.25f)));
        std::filesystem::rename(path + ".new", path);
    };
    const auto copied = [](const std::string& path)
    {
        ASSERT_TRUE(writeWave(path + ".new", 300, 1, steady(0.25f)));
        std::filesystem::copy_file(path + ".new", path,
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const auto pipe = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    const auto folder = [](const std::string& path)
    { ASSERT_TRUE(std::filesystem::create_directory(path)); };
    const auto device = [](const std::string& path)
    { std::filesystem::create_symlink("/dev/null", path); };
    const auto notFinite = [](const std::string& path)
    {
        std::vector<float> v(400, 0.5f);
        v[1] = std::nanf("");
        v[2] = HUGE_VALF;
        v[3] = -HUGE_VALF;
        ASSERT_TRUE(writeSpcmi(path, v));
    };
    std::string deep;
    for (int k = 0; k < 5; ++k)
        deep += std::string(200, 'd') + "/";
    const float none = -1.0f; // no sound
    struct Row
    {
        std::string file;
        std::function<void(const std::string&)> make, change;
        float before, after; // the first sample strings 0 and 1, and string 2, play
        std::string line;    // part of the first console line, "" for none
    } rows[] = {
        {"repaired.wav", cut, good, none, 0.5f, "end of file"},
        {"replaced by mv.wav", good, moved, 0.5f, 0.25f, ""},
        {"written over by cp.wav", good, copied, 0.5f, 0.25f, ""},
        // Never opened: nothing waits for a writer.
        {"pipe.wav", pipe, nullptr, none, none, "\nError:a named pipe, not a regular file"},
        {"pipe.spcmi", pipe, nullptr, none, none, "\nError:a named pipe, not a regular file"},
        {"folder.aif", folder, nullptr, none, none, "\nError:a folder, not a regular file"},
        {"device.wav", device, nullptr, none, none, "\nError:a device, not a regular file"},
        {deep + "long.wav", good, nullptr, 0.5f, 0.5f, ""}, // over 1,000 characters
        {"nan.spcmi", notFinite, nullptr, 0.5f, 0.5f,
         "3 samples of " + dir.file("nan.spcmi") + " are not finite numbers: they play as silence"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.file);
        TampuraGenerator gen{0, true, 1010};
        const std::string path = dir.file(r.file);
        r.make(path);
        host::console_clear();
        gen.selectFile(0, path.c_str());
        gen.selectFile(1, path.c_str());
        if (r.change)
            r.change(path);
        gen.selectFile(2, path.c_str());
        const auto first = [&](int k)
        {
            const BufferAudio* b = gen.strings[k].player.buffer;
            return b != nullptr && b->loaded && b->frames > 0 ? b->data[0] : none;
        };
        EXPECT_EQ(first(0), r.before);
        EXPECT_EQ(first(1), r.before);
        EXPECT_EQ(first(2), r.after);
        const BufferAudio* played = gen.strings[2].player.buffer;
        for (int32_t i = 0; played != nullptr && i < played->frames; ++i)
            ASSERT_TRUE(std::isfinite(played->data[i])) << i;
        const std::vector<std::string> lines = errorLines();
        if (r.line.empty())
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
        {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.front().find(r.line), std::string::npos) << lines.front();
        }
    }
}
