#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "platform/bundles.h"
#include "toolkit/AudioResource.h"
#include "toolkit/AudioResourceCache.h"
#include "toolkit/BufferAudio.h"
#include "toolkit/MeteredAGI.h"
#include "toolkit/PluginBundle.h"
#include "toolkit/SharedSounds.h"

namespace fs = std::filesystem;

namespace
{

// Two mono 16-bit frames: 0.5 and -0.5 (AIFF, WAVE), or 1.0 and -1.0 (SPCMI).
float halves(int, int frame)
{
    return frame == 0 ? 0.5f : -0.5f;
}

void aiff(const fs::path& path)
{
    ASSERT_TRUE(testsupport::writeAiff(path, 2, 1, halves)) << path;
}

void wave(const fs::path& path)
{
    ASSERT_TRUE(testsupport::writeWave(path, 2, 1, halves)) << path;
}

void spcmi(const fs::path& path)
{
    testsupport::Bytes b;
    b.text("ver=1,ch=1,bps=2,sr=44100,frames=2,dataStart=64,name=drone\n");
    while (b.size() < 64)
        b.u8(' ');
    const int16_t samples[2] = {32767, -32767};
    b.le16(static_cast<uint16_t>(samples[0])).le16(static_cast<uint16_t>(samples[1]));
    ASSERT_TRUE(testsupport::writeFile(path, b)) << path;
}

std::string real(const fs::path& path)
{
    return fs::canonical(path).string();
}

class AudioResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo(nullptr);
        plugin = root / "plugin";
        mainBundle = root / "host";
        fs::create_directories(plugin / "Resources");
        fs::create_directories(mainBundle / "Resources");
        platform::clear_bundles();
        host::console_clear();
    }

    void TearDown() override { AudioResourceCache::clear(); }

    void registerBoth()
    {
        platform::register_bundle(kPluginBundleIdentifier, plugin.c_str());
        platform::set_main_bundle(mainBundle.c_str());
    }

    std::vector<std::string> errors()
    {
        std::vector<std::string> out = testsupport::errorLines();
        host::console_clear();
        return out;
    }

    testsupport::TempFolder temp;
    fs::path root = temp.path(), plugin, mainBundle;
};

} // namespace

TEST_F(AudioResources, TheExtensionPicksTheReader)
{
    const fs::path dir = root / "sounds";
    struct Case
    {
        std::string file;
        void (*make)(const fs::path&);
        int32_t format;
        float first;
    } cases[] = {
        {"x.aif", aiff, AudioResource::Aiff, 0.5f},
        {"x.AIFF", aiff, AudioResource::Aiff, 0.5f},
        {"x.aifc", aiff, AudioResource::Aiff, 0.5f},
        {"x.wav", wave, AudioResource::Wave, 0.5f},
        {"x.WAVE", wave, AudioResource::Wave, 0.5f},
        {"x.Spcmi", spcmi, AudioResource::Spcmi, 1.0f},
        {"dr\xc3\xb4ne.wav", wave, AudioResource::Wave, 0.5f},
    };
    for (const Case& c : cases)
    {
        const std::string id = (dir / c.file).string();
        c.make(id);
        AudioResource resource(id.c_str());
        ASSERT_TRUE(resource.loaded) << c.file;
        EXPECT_EQ(resource.format, c.format) << c.file;
        ASSERT_NE(resource.buffer, nullptr);
        EXPECT_STREQ(resource.buffer->name, id.c_str());
        EXPECT_STREQ(resource.buffer->path, id.c_str());
        EXPECT_EQ(resource.buffer->frames, 2);
        EXPECT_EQ(resource.buffer->mono[0], c.first) << c.file;
        EXPECT_STREQ(resource.id, id.c_str());
        delete resource.buffer; // the taker's
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(AudioResources, IdsWithoutAKnownExtensionFail)
{
    for (const std::string& id :
         {std::string("string1.mp3"), std::string(".spcmi"), std::string("aif")})
    {
        AudioResource resource(id.c_str());
        EXPECT_FALSE(resource.loaded);
        EXPECT_EQ(resource.buffer, nullptr);
        EXPECT_EQ(errors(), (std::vector<std::string>{"Sound file " + id +
                                                      " is neither AIFF nor WAVE nor SPCMI"}));
    }
    // A name longer than the system opens says so.
    const std::string tooLong = std::string(4092, 'a') + ".aif";
    AudioResource refused(tooLong.c_str());
    EXPECT_FALSE(refused.loaded);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Sound file " + tooLong +
                                                  ": the name is too long (4096 characters; "
                                                  "at most 4095)"}));
    // Within the limits the reader is tried, and its own message comes.
    for (const std::string& id :
         {std::string(4091, 'a') + ".aif", std::string(".aif"), std::string("x.spcmi")})
    {
        AudioResource resource(id.c_str());
        EXPECT_FALSE(resource.loaded);
        EXPECT_NE(resource.format, AudioResource::None) << id;
        const std::vector<std::string> e = errors();
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0].find("Sound file"), std::string::npos) << e[0];
    }
    AudioResource none(nullptr);
    EXPECT_FALSE(none.loaded);
    EXPECT_EQ(none.buffer, nullptr);
}

TEST_F(AudioResources, BundleSearchOrder)
{
    registerBoth();
    const fs::path p = plugin / "Resources", m = mainBundle / "Resources";
    spcmi(p / "drone1.spcmi");
    aiff(p / "drone1.aiff");
    aiff(p / "drone2.aif");
    aiff(p / "both.aiff");
    aiff(m / "both.aiff");
    aiff(m / "hostonly.aif");
    aiff(p / "mixed.aif");
    aiff(m / "Mixed.aif");
    aiff(p / "t.aiff");
    spcmi(m / "t.spcmi");
    aiff(p / "u.aif");
    aiff(m / "u.aiff");
    wave(p / "s.wav");
    struct Case
    {
        const char* id;
        fs::path file;
        int32_t format;
    } cases[] = {
        {"::drone1", p / "drone1.spcmi", AudioResource::Spcmi}, // SPCMI before AIFF
        {"::Drone2", p / "drone2.aif", AudioResource::Aiff},    // through the lower case
        {"::both", p / "both.aiff", AudioResource::Aiff},       // the plug-in's first
        {"::hostonly", m / "hostonly.aif", AudioResource::Aiff},
        {"::Mixed", m / "Mixed.aif", AudioResource::Aiff}, // unchanged before lower-cased
        {"::t", m / "t.spcmi", AudioResource::Spcmi},      // the type before the bundle
        {"::u", m / "u.aiff", AudioResource::Aiff},
    };
    for (const Case& c : cases)
    {
        AudioResource resource(c.id);
        ASSERT_TRUE(resource.loaded) << c.id;
        EXPECT_EQ(resource.format, c.format) << c.id;
        const std::string path = real(c.file);
        EXPECT_STREQ(resource.buffer->path, path.c_str()) << c.id;
        // An AIFF record keeps the id, an SPCMI record is named by its path.
        EXPECT_STREQ(resource.buffer->name, c.format == AudioResource::Aiff ? c.id : path.c_str());
        delete resource.buffer;
    }
    EXPECT_TRUE(errors().empty());

    // WAVE files are no bundle resources; nor is anything outside the bundle.
    aiff(p / "sub" / "x.aif");
    aiff(p / "a..b.aif");
    aiff(plugin / "outside.aif");
    for (const char* name : {"s", "Nothing", "sub/x", "a..b", "../outside"})
    {
        AudioResource resource((std::string("::") + name).c_str());
        EXPECT_FALSE(resource.loaded) << name;
        EXPECT_EQ(errors(), (std::vector<std::string>{std::string("Loading resource file ") + name +
                                                      " : No File found"}));
    }

    aiff(p / "dr\xc3\xb4ne.aif");
    AudioResource nonAscii("::dr\xc3\xb4ne");
    EXPECT_FALSE(nonAscii.loaded);
    EXPECT_TRUE(errors().empty());
}

TEST_F(AudioResources, APathBeyond511BytesFails)
{
    fs::path deep = root;
    while (deep.string().size() < 520)
        deep /= std::string(100, 'd');
    fs::create_directories(deep / "Resources");
    aiff(deep / "Resources" / "long.aif");
    platform::register_bundle(kPluginBundleIdentifier, deep.c_str());
    AudioResource resource("::long");
    EXPECT_FALSE(resource.loaded);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"Loading resource file long : File path error="}));
}

TEST_F(AudioResources, NoBundleAtAll)
{
    AudioResource resource("::drone1");
    EXPECT_FALSE(resource.loaded);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  "Bundle org.vindrasol.test.toolkitgen not found. Using main bundle instead.",
                  "No NSBundle mainBundle"}));
}

TEST_F(AudioResources, AMissingPluginBundleIsReportedOnceAndTheMainBundleServes)
{
    platform::set_main_bundle(mainBundle.c_str());
    aiff(plugin / "Resources" / "drone1.aif");
    aiff(mainBundle / "Resources" / "hostonly.aif");
    struct Stage : MeteredAGI
    {
        bool isActive() override { return false; }
        void setSampleRate(float) override {}
        void prepare() override {}
        void process(float**) override {}
    };
    Stage first, second;
    EXPECT_EQ(getPluginBundle(), platform::main_bundle());
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  "Bundle org.vindrasol.test.toolkitgen not found. Using main bundle instead."}));

    // Registered too late: the lookup is done for this module.
    platform::register_bundle(kPluginBundleIdentifier, plugin.c_str());
    AudioResource fromPlugin("::drone1");
    EXPECT_FALSE(fromPlugin.loaded);
    AudioResource fromMain("::hostonly");
    EXPECT_TRUE(fromMain.loaded);
    delete fromMain.buffer;
    EXPECT_EQ(errors(), (std::vector<std::string>{"Loading resource file drone1 : No File found"}));
}

TEST_F(AudioResources, TheCacheLoadsEachIdOnce)
{
    const fs::path file = root / "string1.aif";
    aiff(file);
    AudioResource* a = AudioResourceCache::get(file.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->loaded);
    fs::remove(file); // a second read would fail now
    AudioResource* b = AudioResourceCache::get(file.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->buffer, b->buffer);
    EXPECT_TRUE(b->loaded);

    wave(root / "string2.wav");
    AudioResource* other = AudioResourceCache::get((root / "string2.wav").c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_TRUE(other->loaded);

    // The id compares exactly.
    const std::string upper = (root / "STRING1.aif").string();
    EXPECT_NE(AudioResourceCache::get(upper.c_str()), a);
    EXPECT_EQ(AudioResourceCache::get(nullptr), nullptr);
}

TEST_F(AudioResources, TheCacheKeepsAFailedLoad)
{
    const std::string id = (root / "missing.wav").string();
    AudioResource* first = AudioResourceCache::get(id.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->loaded);
    EXPECT_EQ(first->buffer, nullptr);
    EXPECT_EQ(errors().size(), 1u); // the reader's
    wave(id);
    EXPECT_EQ(AudioResourceCache::get(id.c_str()), first);
    EXPECT_FALSE(first->loaded);
    EXPECT_TRUE(errors().empty());

    // After clear the id is asked for anew.
    AudioResourceCache::clear();
    AudioResource* again = AudioResourceCache::get(id.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->loaded);
}

// One copy of a sound a module: every take of an id while its file is unchanged gets
// the same buffer, counted; a file written again since is read afresh, and the old
// copy stays with its holders until the last gives it back.
TEST_F(AudioResources, SharedSoundsHoldOneCopyOfEachUnchangedFile)
{
    const fs::path file = root / "string1.wav";
    wave(file);
    BufferAudio* a = SharedSounds::take(file.c_str(), {});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SharedSounds::take(file.c_str(), {}), a);
    EXPECT_EQ(SharedSounds::holds(a), 2);
    EXPECT_EQ(a->peak, 0.5f) << "the readers measure what they loaded";

    registerBoth();
    spcmi(plugin / "Resources" / "drone.spcmi");
    BufferAudio* resource = SharedSounds::take("::drone", {});
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(SharedSounds::take("::drone", {}), resource);
    SharedSounds::giveBack(resource);
    SharedSounds::giveBack(resource);
    EXPECT_EQ(SharedSounds::holds(resource), 0);

    // A new inode, size and time: the file is another.
    const fs::path replacement = root / "replacement.wav";
    ASSERT_TRUE(testsupport::writeWave(replacement, 3, 1, halves));
    fs::rename(replacement, file);
    BufferAudio* fresh = SharedSounds::take(file.c_str(), {});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->frames, 3);
    EXPECT_EQ(SharedSounds::holds(a), 2) << "the old copy stays with its holders";
    EXPECT_EQ(SharedSounds::take(file.c_str(), {}), fresh);

    // The same inode and size, written again later.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    BufferAudio* touched = SharedSounds::take(file.c_str(), {});
    EXPECT_NE(touched, fresh);

    fs::remove(file);
    EXPECT_EQ(SharedSounds::take(file.c_str(), {}), nullptr) << "a file gone fails as a load does";
    EXPECT_EQ(errors().size(), 1u);

    for (BufferAudio* b : {a, a, fresh, fresh, touched})
        SharedSounds::giveBack(b);
    for (BufferAudio* b : {a, fresh, touched})
        EXPECT_EQ(SharedSounds::holds(b), 0);
    SharedSounds::giveBack(new BufferAudio("own", nullptr)); // freed, not leaked
}

// A relative name is the file the taker's folders find, then the current folder's:
// objects of two patches share no file of one name, and each version is told by the
// file that was read, not by the name seen from the current folder.
TEST_F(AudioResources, SharedSoundsKnowAFileByWhereItWasFound)
{
    const fs::path a = root / "a", b = root / "b", here = root / "here";
    for (const fs::path& f : {a, b, here})
        fs::create_directories(f);
    const auto write = [](const fs::path& p, float v)
    { ASSERT_TRUE(testsupport::writeWave(p, 4, 1, testsupport::steady(v))); };
    write(a / "s.wav", 0.5f);
    write(b / "s.wav", 0.25f);
    write(here / "s.wav", 0.125f);
    fs::current_path(here);
    const PatchFolders inA{a.string()}, inB{b.string()};

    BufferAudio* fromA = SharedSounds::take("s.wav", inA);
    BufferAudio* fromB = SharedSounds::take("s.wav", inB);
    BufferAudio* fromHere = SharedSounds::take("s.wav", {});
    ASSERT_TRUE(fromA && fromB && fromHere);
    EXPECT_EQ(fromA->data[0], 0.5f);
    EXPECT_EQ(fromB->data[0], 0.25f);
    EXPECT_EQ(fromHere->data[0], 0.125f);
    EXPECT_EQ(SharedSounds::take("s.wav", inA), fromA) << "read once";
    EXPECT_EQ(SharedSounds::take("s.wav", PatchFolders{(root / "none").string(), a.string()}),
              fromA);

    write(a / "t.wav", 0.75f);
    fs::rename(a / "t.wav", a / "s.wav");
    BufferAudio* fresh = SharedSounds::take("s.wav", inA);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->data[0], 0.75f) << "written again beside the patch: read afresh";
    EXPECT_EQ(SharedSounds::take("s.wav", {}), fromHere);
    EXPECT_TRUE(errors().empty());
}
