#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "shruti/ShrutiGenerator.h"
#include "toolkit/BufferAudio.h"

namespace
{

using testsupport::errorLines;
using testsupport::ramp;
using testsupport::TempFolder;
using testsupport::writeSpcmi;

class ShrutiGeneratorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        host::set_console_echo({});
        host::console_clear();
    }

    std::string display(long index)
    {
        char text[64] = "unwritten";
        g.getParameterDisplay(index, text, sizeof text);
        return text;
    }

    ShrutiGenerator g{0, true, 1010};
};

struct Row
{
    const char* key;
    int kind, minimum, maximum, step, bigStep;
    float defaultValue;
    const char* shortName;
    const char* longName;
    const char* unit;
};

const Row kRows[33] = {
    {"PR_SG_QUALITY", 10, 0, 2, 1, 0, 2, "Qlty", "Quality", ""},
    {"PR_SG_G_FADER", 0, 0, 0, 0, 0, 0, "General Level", "General Level", "db"},
    {"PR_SG_G_SEMI", 10, -24, 24, 1, 1, 0, "Semis", "Global Semitones", "semitones"},
    {"PR_SG_G_CENTS", 10, -50, 50, 1, 1, 0, "Cents", "Global Cents", "cents"},
    {"PR_SG_G_TENTHS", 10, -50, 50, 1, 1, 0, "Tenths", "Global Tenths", "tenths"},
    {"PR_SG_S_1_ON", 1, 0, 0, 0, 0, 0, "Swtch1", "String 1 switch", ""},
    {"PR_SG_S_2_ON", 1, 0, 0, 0, 0, 0, "Swtch2", "String 2 switch", ""},
    {"PR_SG_S_3_ON", 1, 0, 0, 0, 0, 0, "Swtch3", "String 3 switch", ""},
    {"PR_SG_S_4_ON", 1, 0, 0, 0, 0, 0, "Swtch4", "String 4 switch", ""},
    {"PR_SG_S_5_ON", 1, 0, 0, 0, 0, 0, "Swtch5", "String 5 switch", ""},
    {"PR_SG_S_1_FADER", 0, 0, 0, 0, 0, 0.5f, "Fader1", "String 1 Level", "db"},
    {"PR_SG_S_2_FADER", 0, 0, 0, 0, 0, 0.5f, "Fader2", "String 2 Level", "db"},
    {"PR_SG_S_3_FADER", 0, 0, 0, 0, 0, 0.5f, "Fader3", "String 3 Level", "db"},
    {"PR_SG_S_4_FADER", 0, 0, 0, 0, 0, 0.5f, "Fader4", "String 4 Level", "db"},
    {"PR_SG_S_5_FADER", 0, 0, 0, 0, 0, 0.5f, "Fader5", "String 5 Level", "db"},
    {"PR_SG_S_1_SEMI", 10, -24, 24, 1, 1, 0, "Semis1", "String 1 Semitones", "semitones"},
    {"PR_SG_S_1_CENT", 10, -50, 50, 1, 1, 0, "Cents1", "String 1 Cents", "cents"},
    {"PR_SG_S_1_TENTH", 10, -50, 50, 1, 1, 0, "Tenth1", "String 1 Tenths", "tenths"},
    {"PR_SG_S_2_SEMI", 10, -24, 24, 1, 1, 0, "Semis2", "String 2 Semitones", "semitones"},
    {"PR_SG_S_2_CENT", 10, -50, 50, 1, 1, 0, "Cents2", "String 2 Cents", "cents"},
    {"PR_SG_S_2_TENTH", 10, -50, 50, 1, 1, 0, "Tenth2", "String 2 Tenths", "tenths"},
    {"PR_SG_S_3_SEMI", 10, -24, 24, 1, 1, 0, "Semis3", "String 3 Semitones", "semitones"},
    {"PR_SG_S_3_CENT", 10, -50, 50, 1, 1, 0, "Cents3", "String 3 Cents", "cents"},
    {"PR_SG_S_3_TENTH", 10, -50, 50, 1, 1, 0, "Tenth3", "String 3 Tenths", "tenths"},
    {"PR_SG_S_4_SEMI", 10, -24, 24, 1, 1, 0, "Semis4", "String 4 Semitones", "semitones"},
    {"PR_SG_S_4_CENT", 10, -50, 50, 1, 1, 0, "Cents4", "String 4 Cents", "cents"},
    {"PR_SG_S_4_TENTH", 10, -50, 50, 1, 1, 0, "Tenth4", "String 4 Tenths", "tenths"},
    {"PR_SG_S_5_SEMI", 10, -24, 24, 1, 1, 0, "Semis5", "String 5 Semitones", "semitones"},
    {"PR_SG_S_5_CENT", 10, -50, 50, 1, 1, 0, "Cents5", "String 5 Cents", "cents"},
    {"PR_SG_S_5_TENTH", 10, -50, 50, 1, 1, 0, "Tenth5", "String 5 Tenths", "tenths"},
    {"PR_SG_GT_SEMI", 10, -24, 24, 1, 1, 0, "Global Semis", "Global Semitones", "semitones"},
    {"PR_SG_GT_CENTS", 10, -50, 50, 1, 1, 0, "Global Cents", "Global Cents", "cents"},
    {"PR_SG_GT_TENTHS", 10, -50, 50, 1, 1, 0, "Global Tenths", "Global Tenths", "tenths"},
};

TEST_F(ShrutiGeneratorTest, StartsWithItsDefaults)
{
    EXPECT_EQ(g.getParameterCount(), 33);
    EXPECT_EQ(g.getStringParameterCount(), 5);
    EXPECT_EQ(g.getQuality(), 2);
    EXPECT_STREQ(g.getVersion(), "1.0.1");
    EXPECT_STREQ(g.getBuildDate(), "Apr 18 2009 21:33:59");
    EXPECT_EQ(g.getGeneralFader(), 1.0f);
    EXPECT_EQ(g.sampleRate, 0.0f);
    for (long k = 0; k < 5; ++k)
        EXPECT_FALSE(g.isOn(k));
    EXPECT_EQ(g.programs, nullptr);
    EXPECT_EQ(g.currentIndex, -1);
    EXPECT_EQ(g.handler, static_cast<VstParameterHandler*>(&g));

    ShrutiGenerator fixedLevel(0, false, 1010);
    fixedLevel.setGeneralFader(0.3f);
    EXPECT_EQ(fixedLevel.getGeneralFader(), -1.0f);
}

TEST_F(ShrutiGeneratorTest, DescribesEveryParameterUnderItsKey)
{
    for (int i = 0; i < 33; ++i)
    {
        SCOPED_TRACE(i);
        const Row& row = kRows[i];
        const ParameterDescriptor& d = g.descriptors[i];
        EXPECT_STREQ(g.getParameterUID(i), row.key);
        EXPECT_EQ(g.getParameterIndex(row.key), i);
        EXPECT_EQ(d.kind, row.kind);
        EXPECT_EQ(d.minimum, row.minimum);
        EXPECT_EQ(d.maximum, row.maximum);
        EXPECT_EQ(d.step, row.step);
        EXPECT_EQ(d.bigStep, row.bigStep);
        EXPECT_EQ(d.defaultValue, row.defaultValue);
        EXPECT_STREQ(d.shortName, row.shortName);
        EXPECT_STREQ(d.longName, row.longName);
        EXPECT_STREQ(d.unit, row.unit);
        EXPECT_EQ(d.index, i);
    }
    for (int k = 0; k < 5; ++k)
    {
        const std::string key = "SG_STRING_FILE_" + std::to_string(k + 1);
        EXPECT_EQ(g.getStringParameterUID(k), key);
        EXPECT_EQ(g.getStringParameterIndex(key.c_str()), k);
    }
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(ShrutiGeneratorTest, UnknownIndexesAndKeysAreReported)
{
    EXPECT_STREQ(g.getParameterUID(33), "UNKNOWN");
    EXPECT_STREQ(g.getParameterUID(-1), "UNKNOWN");
    EXPECT_EQ(g.getParameterIndex("PR_QUALITY"), -1);
    EXPECT_EQ(g.getParameterIndex(nullptr), -1);
    EXPECT_STREQ(g.getStringParameterUID(5), "UNKNOWN");
    EXPECT_EQ(g.getStringParameterIndex("STRING_FILE_1"), -1);
    EXPECT_STREQ(g.getStringParameter(5), "");
    EXPECT_STREQ(g.getStringParameter(-1), "");
    g.setStringParameter(5, "x.wav");
    g.setStringParameter(-1, "x.wav");
    const std::vector<std::string> expected = {
        "No parameter with index=33\n",
        "No parameter with index=-1\n",
        "No parameter with UID=PR_QUALITY\n",
        "No parameter with UID=\n",
        "No parameter string with index=5\n",
        "No parameter with UID=STRING_FILE_1\n",
        "Bad index 5 for ShrutiGenerator::getStringParameter\n",
        "Bad index -1 for ShrutiGenerator::getStringParameter\n",
        "Bad index 5 for ShrutiGenerator::setStringParameter\n",
        "Bad index -1 for ShrutiGenerator::setStringParameter\n",
    };
    EXPECT_EQ(errorLines(), expected);
    // The indexed operations stay silent outside their table.
    g.setParameter(33, 1.0f);
    EXPECT_EQ(g.getParameter(33), 0.0f);
    EXPECT_EQ(display(-1), "");
    EXPECT_EQ(errorLines().size(), expected.size());
}

TEST_F(ShrutiGeneratorTest, ParametersSetAndShowTheirValues)
{
    struct Case
    {
        long index;
        float value;
        float got;
        const char* shown;
    };
    const Case cases[] = {
        {7, 0.6f, 1.0f, "ON"},     {7, 0.5f, 0.0f, "OFF"},     {3, 12.95f, 13.0f, "13"},
        {3, 12.5f, 12.0f, "12"},   {3, -0.95f, -1.0f, "-1"},   {0, 1.95f, 2.0f, "2"},
        {0, 1.5f, 1.0f, "1"},      {0, 7.0f, 0.0f, "0"},       {1, 1.0f, 1.0f, "1.00"},
        {1, 0.25f, 0.25f, "0.25"}, {12, 0.5f, 0.5f, "-6.00"},  {12, 2.0f, 2.0f, "6.00"},
        {12, 0.0f, 0.0f, "-inf"},  {12, -1.0f, -1.0f, "-inf"}, {21, 3.0f, 3.0f, "3"},
        {22, 49.96f, 50.0f, "50"}, {29, -7.0f, -7.0f, "-7"},   {31, 20.95f, 21.0f, "21"},
        {32, -3.0f, -3.0f, "-3"},  {2, -24.0f, -24.0f, "-24"}, {4, 7.0f, 7.0f, "7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " <- " << c.value);
        g.setParameter(c.index, c.value);
        EXPECT_EQ(g.getParameter(c.index), c.got);
        EXPECT_EQ(display(c.index), c.shown);
    }
    // String k's cents stand at 16 + 3k: 22 is string 2's.
    EXPECT_EQ(g.getStringCents(2), 50);
    EXPECT_EQ(g.getStringSemitones(2), 3);
    EXPECT_EQ(g.getStringTenths(4), -7);
    EXPECT_FALSE(g.isOn(2));
    EXPECT_EQ(g.strings[0].player.quality, 0);
    // A huge general level still fits the text.
    g.setParameter(1, 3.0e38f);
    EXPECT_EQ(display(1).substr(0, 4), "3000");
    char small[4];
    g.getParameterDisplay(1, small, sizeof small);
    EXPECT_STREQ(small, "300");
}

TEST_F(ShrutiGeneratorTest, MainAndGlobalTuningAddUpForEveryString)
{
    g.setSemitones(5);
    g.setParameter(30, 7.0f);
    EXPECT_EQ(g.totalTuning.semitones, 12);
    for (const ShrutiString& s : g.strings)
        EXPECT_EQ(s.player.ratio, 2.0);
    // The total did not change: no string is told again.
    g.strings[3].player.ratio = 0.125;
    g.setGlobalSemitones(7);
    EXPECT_EQ(g.strings[3].player.ratio, 0.125);

    g.setCents(-30);
    g.setGlobalCents(10);
    EXPECT_EQ(g.totalTuning.cents, -20.0f);
    EXPECT_EQ(g.getCents(), -30);
    g.setTenths(4);
    g.setGlobalTenths(-1);
    EXPECT_EQ(g.totalTuning.tenths, 3);
    EXPECT_EQ(g.getParameter(32), -1.0f);
    // A string's own offset multiplies the total ratio.
    g.setStringCents(1, 50);
    const float total = g.totalTuning.ratio();
    const float own = static_cast<float>(std::pow(2.0, 0.5 / 12.0));
    EXPECT_EQ(g.strings[1].player.ratio, static_cast<double>(total * own));
}

TEST_F(ShrutiGeneratorTest, StringNumbersOutsideTheFiveChangeNothing)
{
    TempFolder sounds;
    const std::string path = sounds.file("a.spcmi");
    ASSERT_TRUE(writeSpcmi(path, ramp(300)));
    for (long k : {-1L, 5L, 1000000L})
    {
        SCOPED_TRACE(k);
        EXPECT_FALSE(g.selectFile(k, path.c_str()));
        g.setOn(k, true);
        g.activateString(k);
        g.setFader(k, 0.1f);
        g.setStringSemitones(k, 3);
        g.setStringCents(k, 3);
        g.setStringTenths(k, 3);
        EXPECT_FALSE(g.isOn(k));
        EXPECT_EQ(g.getFader(k), 0.0f);
        EXPECT_EQ(g.getStringSemitones(k), 0);
        EXPECT_EQ(g.getStringCents(k), 0);
        EXPECT_EQ(g.getStringTenths(k), 0);
    }
    for (const ShrutiString& s : g.strings)
    {
        EXPECT_FALSE(s.on);
        EXPECT_EQ(s.level, 0.5f);
        EXPECT_EQ(s.player.ratio, 1.0);
    }
    EXPECT_EQ(g.soundFiles.first()->item, nullptr);
}

TEST_F(ShrutiGeneratorTest, SelectingForAllTriesEveryString)
{
    TempFolder sounds;
    const std::string shortSound = sounds.file("short.spcmi");
    ASSERT_TRUE(writeSpcmi(shortSound, ramp(100)));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(g.selectFileForAll(shortSound.c_str()));
    const std::string complaints = testing::internal::GetCapturedStderr();
    for (const ShrutiString& s : g.strings)
        EXPECT_EQ(s.name, shortSound);
    // Each string's loop was refused on its own.
    const std::string one = "ShrutiString.setStringFile has incorrect begin/end interval [0,99]. "
                            "Min length=128";
    EXPECT_EQ(complaints, one + one + one + one + one);

    const std::string good = sounds.file("good.spcmi");
    ASSERT_TRUE(writeSpcmi(good, ramp(300)));
    EXPECT_TRUE(g.selectFileForAll(good.c_str()));
    EXPECT_EQ(g.soundFiles.first()->item->refCount, 5);
    EXPECT_EQ(g.strings[4].player.buffer->frames, 200);
    // No string holds the short sound any more: its samples have gone, and so has
    // its place in the list.
    EXPECT_EQ(g.soundFiles.first()->next, nullptr);
    g.activateAllStrings();
    for (long k = 0; k < 5; ++k)
        EXPECT_TRUE(g.isOn(k));
    EXPECT_STREQ(g.getStringParameter(3), good.c_str());
}

TEST_F(ShrutiGeneratorTest, PrepareFitsTheMixBuffersAndThePlayers)
{
    g.vectorSize = 4;
    g.sampleRate = 48000.0f;
    g.prepareBuffers();
    const float expected[4] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (const ShrutiString& s : g.strings)
    {
        EXPECT_EQ(s.player.blockSize, 4);
        EXPECT_EQ(s.player.outputRate, 48000.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.player.fadeRamp[i], expected[i]);
    }
    float* first = g.mixBuffers[0];
    first[3] = 9.0f;
    g.vectorSize = 2;
    g.prepareBuffers();
    EXPECT_EQ(g.mixBuffers[0], first);
    EXPECT_EQ(g.mixBufferCapacity, 4);
    g.vectorSize = 8;
    g.prepareBuffers();
    EXPECT_EQ(g.mixBufferCapacity, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.mixBuffers[1][i], 0.0f);
}

} // namespace
