#include <gtest/gtest.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <string>
#include <vector>

#include "host/runtime.h"
#include "shruti/ShrutiGenerator.h"
#include "shruti/VDSI.h"

namespace
{

using testsupport::constant;
using testsupport::TempFolder;

const int kVector = 16;

class VDSITest : public testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        engine.startSignals(44100.0f, kVector);
    }

    // Renders one vector into outlets prefilled with a stale value; the status.
    float render()
    {
        for (auto* v : {&left, &right, &state})
            v->assign(kVector, 9.0f);
        float* signals[3] = {left.data(), right.data(), state.data()};
        engine.performVector(false, signals);
        return state[0];
    }

    // An SPCMI file of these frames in the test's folder; its path.
    std::string sound(const std::string& name, const std::vector<float>& left,
                      const std::vector<float>& right = {})
    {
        const std::string path = sounds.file(name);
        EXPECT_TRUE(testsupport::writeSpcmi(path, left, right));
        return path;
    }

    TempFolder sounds;
    VDSI engine;
    std::vector<float> left, right, state;
};

TEST_F(VDSITest, IsActiveOnlyWithAStringPlayingASound)
{
    EXPECT_FALSE(engine.isActive());
    engine.selectFile(0, sound("a.spcmi", constant(300, 0.5f)).c_str());
    EXPECT_FALSE(engine.isActive());
    engine.setOn(0, true);
    EXPECT_FALSE(engine.isActive()) << "the sound is taken up at the next vector";
    render();
    EXPECT_TRUE(engine.isActive());
    EXPECT_TRUE(engine.setBypass(true));
    EXPECT_FALSE(engine.isActive());
    engine.setBypass(false);
    engine.generator->strings[0].player.state = 0;
    EXPECT_FALSE(engine.isActive());
}

TEST_F(VDSITest, OutletsThatCarryNoMixAreZeroed)
{
    EXPECT_EQ(render(), 3.0f);
    for (int i = 0; i < kVector; ++i)
        ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f && (i == 0 || state[i] == 0.0f)) << i;
    engine.selectFile(0, sound("a.spcmi", constant(300, 0.5f)).c_str());
    engine.setOn(0, true);
    EXPECT_EQ(render(), 1.0f);
    EXPECT_EQ(left[kVector - 1], 0.25f);
    EXPECT_EQ(right[0], 0.0f);
}

TEST_F(VDSITest, AStereoSoundRenderedFromItsLeftChannelIsMixedAsMono)
{
    engine.selectFile(0, sound("s.spcmi", constant(300, 0.5f), constant(300, -0.5f)).c_str());
    engine.setOn(0, true);
    engine.generator->strings[0].player.monoOnly = true;
    EXPECT_EQ(render(), 2.0f);
    EXPECT_EQ(left[3], 0.25f);
    EXPECT_EQ(right[3], 0.25f);
}

// The first two channels of a wider sound play in stereo; a mono rendering keeps
// the first: here silent, so a sound mixed from the first alone would be silence.
TEST_F(VDSITest, ASoundOfFourChannelsPlaysItsFirstTwo)
{
    const std::string path = sounds.file("four.wav");
    ASSERT_TRUE(testsupport::writeWave(path, 300, 4,
                                       [](int c, int) { return c == 0 ? 0.0f : 0.125f * c; }));
    engine.selectFile(0, path.c_str());
    engine.setOn(0, true);
    EXPECT_EQ(render(), 2.0f);
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[3], 0.125f * 0.5f);
    engine.generator->strings[0].player.monoOnly = true;
    render();
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[3], 0.0f);
}

} // namespace
