#include <gtest/gtest.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <climits>
#include <string>

#include "host/runtime.h"
#include "platform/bundles.h"
#include "shruti/ShrutiGenerator.h"
#include "shruti/ShrutiString.h"
#include "tampura/TampuraSoundFile.h"
#include "toolkit/BufferAudio.h"

namespace
{

using testsupport::ramp;
using testsupport::TempFolder;
using testsupport::writeSpcmi;

class ShrutiStringTest : public testing::Test
{
protected:
    void SetUp() override { host::set_console_echo({}); }

    // A sound file of the ramp 0, 1, 2, ... of frames frames; its path.
    std::string rampFile(const std::string& name, size_t frames)
    {
        const std::string path = sounds.file(name);
        EXPECT_TRUE(writeSpcmi(path, ramp(frames)));
        return path;
    }

    TempFolder sounds;
};

TEST_F(ShrutiStringTest, ANewSoundStartsAStoppedPlayerLoopingAtOnce)
{
    TampuraSoundFile file(rampFile("a.spcmi", 300).c_str());
    ShrutiString s;
    ASSERT_TRUE(s.setSoundFile(&file));
    EXPECT_EQ(s.player.state, 1);
    EXPECT_EQ(s.player.position, 0.0);
    EXPECT_FALSE(s.player.retriggerPending);
    EXPECT_TRUE(s.player.loop);
    EXPECT_EQ(s.player.loopCount, INT32_MAX);
    EXPECT_EQ(file.buffer->frames, 200);
}

TEST_F(ShrutiStringTest, APlayingStringWrapsIntoTheWholeNewSoundThenLoopsItsShortenedPart)
{
    TampuraSoundFile first(rampFile("a.spcmi", 300).c_str());
    TampuraSoundFile second(rampFile("b.spcmi", 400).c_str());
    ShrutiString s;
    ASSERT_TRUE(s.setSoundFile(&first));
    s.player.prepare(4, 44100.0f);
    s.player.position = 1000.7;
    ASSERT_TRUE(s.setSoundFile(&second));
    // The position wrapped on all 400 frames (1000 to 200), then on the 267 the loop
    // kept (200 stays).
    EXPECT_EQ(second.buffer->frames, 267);
    EXPECT_EQ(s.player.position, 200.0);
    // The faded vector plays on from there, within the loop.
    float out[4];
    ASSERT_EQ(s.player.render(false, out, nullptr, 4), 1);
    EXPECT_EQ(out[0], 200.0f);
    EXPECT_EQ(s.player.regionEnd, 267);
}

TEST_F(ShrutiStringTest, ANewSoundOnAPlayingStringWaitsForTheFadedRestart)
{
    TampuraSoundFile first(rampFile("a.spcmi", 300).c_str());
    TampuraSoundFile second(rampFile("b.spcmi", 600).c_str());
    ShrutiString s;
    ASSERT_TRUE(s.setSoundFile(&first));
    s.player.position = 50.5;
    ASSERT_TRUE(s.setSoundFile(&second));
    EXPECT_EQ(s.player.state, 1);
    EXPECT_TRUE(s.player.retriggerPending);
    EXPECT_EQ(s.player.retriggerPosition, 0);
    EXPECT_EQ(s.player.position, 50.5);
    EXPECT_TRUE(s.player.loop);
    EXPECT_EQ(s.player.loopCount, INT32_MAX);
}

TEST_F(ShrutiStringTest, ATooShortSoundIsRefusedAndTheStringStaysStopped)
{
    TampuraSoundFile file(rampFile("short.spcmi", 127).c_str());
    ShrutiString s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.setSoundFile(&file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ShrutiString.setStringFile has incorrect begin/end interval [0,126]. "
              "Min length=128");
    EXPECT_EQ(s.player.state, 0);
    EXPECT_FALSE(s.player.loop);
    EXPECT_EQ(file.buffer->frames, 127);
}

TEST_F(ShrutiStringTest, AMissingFileOrNoFileLeavesTheStringSilent)
{
    TampuraSoundFile missing(sounds.file("none.spcmi").c_str());
    ShrutiString s;
    EXPECT_FALSE(s.setSoundFile(&missing));
    EXPECT_FALSE(s.setSoundFile(nullptr));
    EXPECT_EQ(s.player.state, 0);
    EXPECT_STREQ(s.name, "");
}

TEST_F(ShrutiStringTest, ABundleSoundKeepsItsLengthYetLoops)
{
    const std::string bundle = sounds.folder("bundle");
    sounds.folder("bundle/Resources");
    rampFile("bundle/Resources/drone.spcmi", 300);
    platform::register_bundle("org.vindrasol.test.shruti", bundle.c_str());

    TampuraSoundFile file("::drone");
    ShrutiString s;
    ASSERT_TRUE(s.setSoundFile(&file));
    EXPECT_EQ(file.buffer->frames, 300);
    EXPECT_EQ(file.buffer->data[0], 0.0f);
    EXPECT_EQ(s.player.regionEnd, 300);
    EXPECT_TRUE(s.player.loop);
    EXPECT_EQ(s.player.state, 1);
    platform::unregister_bundle("org.vindrasol.test.shruti");
}

TEST_F(ShrutiStringTest, ACachedResourceIsLoopedOnceForEveryStringThatTakesIt)
{
    const std::string id = rampFile("cached.spcmi", 300);
    ShrutiString a, b;
    ASSERT_TRUE(a.setAudioResource(id.c_str()));
    ASSERT_TRUE(b.setAudioResource(id.c_str()));
    ASSERT_TRUE(a.setAudioResource(id.c_str()));
    const BufferAudio* shared = a.player.buffer;
    EXPECT_EQ(shared, b.player.buffer.load());
    EXPECT_EQ(shared->frames, 200);
    EXPECT_EQ(shared->data[0], 200.0f);
    EXPECT_TRUE(b.player.loop);
    EXPECT_EQ(b.player.state, 1);
    EXPECT_FALSE(a.setAudioResource(""));
}

TEST_F(ShrutiStringTest, ASharedFileIsLoopedOnceHoweverOftenItIsSelected)
{
    const std::string path = rampFile("shared.spcmi", 300);
    ShrutiGenerator g(0, true, 1010);
    ASSERT_TRUE(g.selectFile(0, path.c_str()));
    ASSERT_TRUE(g.selectFile(1, path.c_str()));
    ASSERT_TRUE(g.selectFile(0, path.c_str()));
    const BufferAudio* shared = g.strings[0].player.buffer;
    EXPECT_EQ(shared, g.strings[1].player.buffer.load());
    EXPECT_EQ(shared->frames, 200);
    EXPECT_EQ(shared->data[0], 200.0f);
    EXPECT_EQ(shared->data[150], 150.0f);
}

} // namespace
