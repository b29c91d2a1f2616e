#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tampura/TSP.h"
#include "tampura/TampuraGenerator.h"
#include "toolkit/ParameterRules.h"

namespace
{

struct CountingListener : TuningListener
{
    void tuningChanged(float r) override
    {
        ++calls;
        ratio = r;
    }
    int calls = 0;
    float ratio = 0.0f;
};

double pitch(float total, double ownSemitones)
{
    return static_cast<double>(total * static_cast<float>(std::pow(2.0, ownSemitones / 12.0)));
}

} // namespace

TEST(TampuraGenerator, StartsSilentAtQualityTwoWithItsVersion)
{
    TampuraGenerator g(0, true, 1010);
    EXPECT_EQ(g.getQuality(), 2);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FALSE(g.isOn(k));
        EXPECT_EQ(g.strings[k].player.quality, 1) << "players keep their own default";
        EXPECT_EQ(g.getNoteLength(k), 1000);
        EXPECT_EQ(g.getFader(k), 0.5f);
    }
    EXPECT_STREQ(g.getVersion(), "1.0.1");
    EXPECT_STREQ(g.getBuildDate(), "Apr 18 2009 21:33:47");
    EXPECT_EQ(g.getGeneralFader(), 1.0f);
    EXPECT_EQ(g.getSpeed(), 100);
    EXPECT_EQ(g.sequencer->cycleLength, 0);
}

TEST(TampuraGenerator, VersionTextsOfBothNumberings)
{
    struct Case
    {
        long version;
        const char* text;
    } cases[] = {{1010, "1.0.1"}, {2345, "2.3.4"}, {65536, "65.5.3"}, {70000, "1.17.112"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(TampuraGenerator(0, true, c.version).getVersion(), c.text) << c.version;
        char text[16];
        formatVersionText(text, sizeof text, c.version);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(TampuraGenerator, MainAndGlobalTuningAddUpForEveryString)
{
    TampuraGenerator g(0, true, 1010);
    CountingListener spy;
    g.totalTuning.listeners.append(&spy);

    g.setSemitones(3);
    g.setGlobalSemitones(-1);
    EXPECT_EQ(g.totalTuning.semitones, 2);
    EXPECT_EQ(spy.calls, 2);
    const float total = static_cast<float>(std::pow(2.0, 2.0 / 12.0));
    EXPECT_EQ(spy.ratio, total);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(g.strings[k].ratio, total);
        EXPECT_EQ(g.strings[k].player.ratio, pitch(total, 0.0)) << k;
    }
    g.setGlobalSemitones(-1);
    EXPECT_EQ(spy.calls, 2) << "an unchanged total tells nobody";

    // A string's own offset multiplies in, as a single-precision factor.
    g.setStringCents(2, 50);
    EXPECT_EQ(g.getStringCents(2), 50);
    EXPECT_EQ(g.strings[2].player.ratio, pitch(total, 0.5));
    EXPECT_EQ(g.strings[1].player.ratio, pitch(total, 0.0));
    EXPECT_EQ(spy.calls, 2);

    g.setCents(10);
    g.setGlobalCents(-4);
    g.setTenths(30);
    g.setGlobalTenths(3);
    EXPECT_EQ(g.totalTuning.cents, 6.0f);
    EXPECT_EQ(g.totalTuning.tenths, 33);
    EXPECT_EQ(g.getCents(), 10);
    EXPECT_EQ(g.getTenths(), 30);
}

TEST(TampuraGenerator, TuningArgumentsKeepTheirWidths)
{
    TampuraGenerator g(0, true, 1010);
    g.setSemitones(65536 + 3); // semitones and tenths take the low 16 bits
    EXPECT_EQ(g.getSemitones(), 3);
    g.setTenths(65536 - 7);
    EXPECT_EQ(g.getTenths(), -7);
    g.setCents(70000); // main cents the whole argument
    EXPECT_EQ(g.getCents(), 70000);
    g.setStringCents(1, 65536 + 20); // string cents the low 16 bits
    EXPECT_EQ(g.getStringCents(1), 20);
    g.setStringSemitones(4, -2);
    g.setStringTenths(4, 65536 + 9);
    EXPECT_EQ(g.getStringSemitones(4), -2);
    EXPECT_EQ(g.getStringTenths(4), 9);
    EXPECT_EQ(g.strings[4].player.ratio,
              static_cast<double>(g.strings[4].ratio *
                                  static_cast<float>(std::pow(2.0, (-2 + 0.009) / 12.0))));
}

TEST(TampuraGenerator, QualityFoldsIntoZeroToTwoForEveryPlayer)
{
    TampuraGenerator g(0, true, 1010);
    for (auto [q, v] : {std::pair{7L, 0}, {1L, 1}, {2L, 2}, {-1L, 0}, {0L, 0}})
    {
        g.setQuality(q);
        EXPECT_EQ(g.getQuality(), v) << q;
        for (TampuraString& s : g.strings)
            EXPECT_EQ(s.player.quality, v) << q;
    }
}

TEST(TampuraGenerator, GeneralLevelOnlyWhenEnabled)
{
    TampuraGenerator fixed(0, false, 1010);
    fixed.setGeneralFader(0.3f);
    EXPECT_EQ(fixed.getGeneralFader(), 1.0f);
    TampuraGenerator free(0, true, 1010);
    free.setGeneralFader(0.3f);
    EXPECT_EQ(free.getGeneralFader(), 0.3f);
    free.setFader(3, -2.5f); // levels are not clamped
    EXPECT_EQ(free.getFader(3), -2.5f);
}

TEST(TampuraGenerator, PrepareBuildsRampsAndGrowsTheMixBuffers)
{
    TampuraGenerator g(0, true, 1010);
    g.sequencer->vectorSize = 4;
    g.vectorSize = 64;
    g.prepareBuffers();
    for (TampuraString& s : g.strings)
    {
        ASSERT_NE(s.player.fadeRamp, nullptr);
        EXPECT_EQ(s.player.blockSize, 4);
        const float* r = s.player.fadeRamp;
        EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    }
    EXPECT_EQ(g.mixBufferCapacity, 64);

    g.vectorSize = 128;
    g.prepareBuffers();
    EXPECT_EQ(g.mixBufferCapacity, 128);
    float* kept = g.mixBuffers[0];
    g.mixBuffers[0][100] = 1.0f;
    g.mixBuffers[1][5] = 1.0f;
    g.vectorSize = 64;
    g.prepareBuffers();
    EXPECT_EQ(g.mixBuffers[0], kept) << "the buffers never shrink";
    EXPECT_EQ(g.mixBufferCapacity, 128);
    EXPECT_EQ(g.mixBuffers[1][5], 0.0f);
}

TEST(TampuraGenerator, StringNumbersOutsideZeroToFourChangeNothing)
{
    TampuraGenerator g(0, true, 1010);
    for (long k : {-1L, 5L, 1L << 40})
    {
        EXPECT_FALSE(g.selectFile(k, "x.wav"));
        g.setOn(k, true);
        g.setFader(k, 0.9f);
        g.setNoteLength(k, 10);
        g.setStringSemitones(k, 3);
        g.setStringCents(k, 3);
        g.setStringTenths(k, 3);
        g.activateString(k);
        EXPECT_FALSE(g.isOn(k));
        EXPECT_EQ(g.getFader(k), 0.0f);
        EXPECT_EQ(g.getNoteLength(k), 0);
        EXPECT_EQ(g.getStringSemitones(k), 0);
        EXPECT_EQ(g.getStringCents(k), 0);
        EXPECT_EQ(g.getStringTenths(k), 0);
    }
    EXPECT_EQ(g.soundFiles.first()->item, nullptr) << "no file was made";
    EXPECT_EQ(g.sequencer->cycleLength, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(g.getFader(k), 0.5f);
}

TEST(TampuraGenerator, ActivateAllSwitchesEveryStringOn)
{
    TampuraGenerator g(0, true, 1010);
    g.activateAllStrings();
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(g.isOn(k));
    EXPECT_EQ(g.sequencer->cycleLength, 220500);
}
