#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/runtime.h"
#include "tampura/TSP.h"
#include "tampura/TampuraGenerator.h"
#include "toolkit/ParameterRules.h"

using namespace testsupport;

namespace
{

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string display(TampuraGenerator& g, long index)
{
    char text[64];
    std::memset(text, 'z', sizeof text);
    g.getParameterDisplay(index, text, sizeof text);
    return text;
}

} // namespace

TEST(ParameterRules, ValueToIntegerReachesTheNextIntegerWithinATenth)
{
    struct Case
    {
        float value;
        long expected;
    } cases[] = {{2.95f, 3},
                 {2.5f, 2},
                 {-2.95f, -3},
                 {12.95f, 13},
                 {12.5f, 12},
                 {-0.95f, -1},
                 {0.91f, 1},
                 {3.0f, 3},
                 {0.0f, 0},
                 {-0.5f, 0},
                 {0.9f, 0},
                 {kNaN, 0},
                 {3e9f, INT32_MAX},
                 {-3e9f, INT32_MIN},
                 {INFINITY, INT32_MAX},
                 {-INFINITY, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(parameterToInt(c.value), c.expected) << c.value;

    EXPECT_EQ(truncateToInt32(-2.9f), -2);
    EXPECT_EQ(truncateToInt32(kNaN), 0);
    EXPECT_EQ(truncateToCount(-5.0f), 0);
    EXPECT_EQ(truncateToCount(1e10f), INT32_MAX);
    EXPECT_EQ(truncateToCount(1234.9f), 1234);
    EXPECT_EQ(saturateToInt32(1L << 40), INT32_MAX);
    EXPECT_EQ(saturateToInt32(-(1L << 40)), INT32_MIN);
}

TEST(ParameterRules, DisplayTexts)
{
    struct Case
    {
        float level;
        const char* text;
    } levels[] = {{0.5f, "-6.00"},   {1.0f, "0.00"}, {2.0f, "6.00"},  {0.1f, "-19.93"},
                  {0.25f, "-12.00"}, {0.0f, "-inf"}, {-1.0f, "-inf"}, {kNaN, "-inf"}};
    char text[64];
    for (const Case& c : levels)
    {
        displayDecibels(text, sizeof text, c.level);
        EXPECT_STREQ(text, c.text) << c.level;
    }
    displayLinear(text, sizeof text, 1.0f);
    EXPECT_STREQ(text, "1.00");
    displaySwitch(text, sizeof text, true);
    EXPECT_STREQ(text, "ON");
    displaySwitch(text, sizeof text, false);
    EXPECT_STREQ(text, "OFF");
    displayInteger(text, sizeof text, -24);
    EXPECT_STREQ(text, "-24");

    // The largest level prints 42 characters; a short buffer takes what fits.
    char small[8];
    std::memset(small, 'z', sizeof small);
    displayLinear(small, sizeof small, 3.4e38f);
    EXPECT_EQ(std::strlen(small), 7u);
}

TEST(TampuraParameters, KeysAndIndexesRoundTrip)
{
    host::set_console_echo({});
    TampuraGenerator g(0, true, 1010);
    EXPECT_EQ(g.getParameterCount(), 40);
    EXPECT_EQ(g.getStringParameterCount(), 5);
    for (long i = 0; i < 40; ++i)
        EXPECT_EQ(g.getParameterIndex(g.getParameterUID(i)), i);
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(g.getStringParameterIndex(g.getStringParameterUID(i)), i);
    struct Key
    {
        long index;
        const char* key;
    } keys[] = {{0, "PR_QUALITY"},    {1, "PR_G_FADER"},    {4, "PR_G_TENTHS"},
                {5, "PR_S_1_ON"},     {14, "PR_S_5_FADER"}, {15, "PR_S_GAP_1"},
                {20, "PR_S_1_SEMI"},  {21, "PR_S_1_CENT"},  {25, "PR_S_2_TENTH"},
                {34, "PR_S_5_TENTH"}, {35, "PR_G_SPEED"},   {36, "PR_G_FUZZ_AMOUNT"},
                {37, "PR_GT_SEMI"},   {39, "PR_GT_TENTHS"}};
    for (const Key& k : keys)
        EXPECT_STREQ(g.getParameterUID(k.index), k.key);
    EXPECT_STREQ(g.getStringParameterUID(0), "STRING_FILE_1");
    EXPECT_STREQ(g.getStringParameterUID(4), "STRING_FILE_5");
    EXPECT_TRUE(errorLines().empty());

    EXPECT_STREQ(g.getParameterUID(40), "UNKNOWN");
    EXPECT_STREQ(g.getParameterUID(-1), "UNKNOWN");
    EXPECT_EQ(g.getParameterIndex("PR_NOTHING"), -1);
    EXPECT_EQ(g.getParameterIndex(nullptr), -1);
    EXPECT_STREQ(g.getStringParameterUID(5), "UNKNOWN");
    EXPECT_EQ(g.getStringParameterIndex("STRING_FILE_6"), -1);
    EXPECT_EQ(errorLines(),
              (std::vector<std::string>{
                  "No parameter with index=40\n", "No parameter with index=-1\n",
                  "No parameter with UID=PR_NOTHING\n", "No parameter with UID=\n",
                  "No parameter string with index=5\n", "No parameter with UID=STRING_FILE_6\n"}));
}

TEST(TampuraParameters, DescriptorsDescribeEveryParameter)
{
    TampuraGenerator g(0, true, 1010);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(g.descriptors[i].index, i);
    struct Row
    {
        int index;
        int32_t kind, minimum, maximum, step, bigStep;
        const char *longName, *unit, *shortName;
        float defaultValue;
    } rows[] = {
        {0, 10, 0, 2, 1, 0, "Quality", "", "Qlty", 2.0f},
        {1, 0, 0, 0, 0, 0, "General Level", "db", "General Level", 0.0f},
        {3, 10, -50, 50, 1, 1, "Main Cents", "cents", "Cents", 0.0f},
        {7, 1, 0, 0, 0, 0, "String 3 switch", "", "Swtch3", 0.0f},
        {13, 0, 0, 0, 0, 0, "String 4 Level", "db", "Fader4", 0.5f},
        {18, 10, 400, 12000, 100, 1000, "Fourth Gap", "Milliseconds", "Gap-4", 1000.0f},
        {26, 10, -24, 24, 1, 1, "String 3 Semitones", "semitones", "Semis3", 0.0f},
        {34, 10, -50, 50, 1, 1, "String 5 Tenths", "tenths", "Tenth5", 0.0f},
        {35, 10, 25, 300, 1, 5, "Speed", "%", "Speed", 100.0f},
        {36, 0, 0, 0, 0, 0, "Speed variation", "", "Fuzzy", 0.0f},
        {38, 10, -50, 50, 1, 1, "Global Cents", "cents", "Global Cents", 0.0f},
    };
    for (const Row& r : rows)
    {
        const ParameterDescriptor& d = g.descriptors[r.index];
        EXPECT_EQ(d.kind, r.kind) << r.index;
        EXPECT_EQ(d.minimum, r.minimum) << r.index;
        EXPECT_EQ(d.maximum, r.maximum) << r.index;
        EXPECT_EQ(d.step, r.step) << r.index;
        EXPECT_EQ(d.bigStep, r.bigStep) << r.index;
        EXPECT_STREQ(d.longName, r.longName) << r.index;
        EXPECT_STREQ(d.unit, r.unit) << r.index;
        EXPECT_STREQ(d.shortName, r.shortName) << r.index;
        EXPECT_EQ(d.defaultValue, r.defaultValue) << r.index;
    }
}

TEST(TampuraParameters, SetAndGetReachTheGenerator)
{
    struct Case
    {
        long index;
        float value;
        float got;
    } cases[] = {
        {0, 1.95f, 2.0f},           {0, 1.5f, 1.0f},      {0, 7.0f, 0.0f},     {1, 0.3f, 0.3f},
        {2, 4.95f, 5.0f},           {3, -12.95f, -13.0f}, {4, 7.2f, 7.0f},     {6, 0.5f, 0.0f},
        {6, 0.51f, 1.0f},           {11, 0.7f, 0.7f},     {15, 2500.9f, 2500}, {16, -30.0f, 0.0f},
        {17, 1e12f, 2147483648.0f}, {21, 33.95f, 34.0f},  {27, 49.0f, 49.0f},  {34, -3.0f, -3.0f},
        {35, 150.9f, 150.0f},       {36, 0.25f, 0.25f},   {37, -5.0f, -5.0f},  {38, 2.95f, 3.0f},
        {39, -1.0f, -1.0f},         {40, 5.0f, 0.0f},     {-1, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        TampuraGenerator g(0, true, 1010);
        g.setParameter(c.index, c.value);
        EXPECT_EQ(g.getParameter(c.index), c.got) << c.index << " " << c.value;
    }

    TampuraGenerator g(0, true, 1010);
    g.setParameter(21, 33.95f);
    EXPECT_EQ(g.getStringCents(0), 34);
    g.setParameter(27, 50.0f);
    EXPECT_EQ(g.getStringCents(2), 50);
    g.setParameter(34, 4.0f);
    EXPECT_EQ(g.getStringTenths(4), 4);
    g.setParameter(35, 150.0f);
    EXPECT_EQ(g.sequencer->speedFactor, 1.5f);
    g.setParameter(36, 0.25f);
    EXPECT_EQ(g.sequencer->fuzzMs, 62.5f);
    g.setParameter(38, 2.95f);
    EXPECT_EQ(g.globalTuning.cents, 3.0f);
    g.setParameter(15, kNaN);
    EXPECT_EQ(g.getNoteLength(0), 0);
}

TEST(TampuraParameters, DisplayTextsPerParameter)
{
    TampuraGenerator g(0, true, 1010);
    EXPECT_EQ(display(g, 0), "2");
    EXPECT_EQ(display(g, 1), "1.00");
    EXPECT_EQ(display(g, 5), "OFF");
    EXPECT_EQ(display(g, 10), "-6.00");
    EXPECT_EQ(display(g, 15), "1000");
    EXPECT_EQ(display(g, 35), "100");
    EXPECT_EQ(display(g, 40), "");
    EXPECT_EQ(display(g, -3), "");

    g.setStringCents(2, 50);
    g.setOn(0, true);
    g.setFader(1, 0.0f);
    g.setFader(2, -1.0f);
    g.setFader(3, 2.0f);
    g.setFuzzy(0.7f);
    g.setGlobalTenths(-12);
    g.setCents(7);
    g.setGeneralFader(FLT_MAX);
    EXPECT_EQ(display(g, 27), "50");
    EXPECT_EQ(display(g, 5), "ON");
    EXPECT_EQ(display(g, 11), "-inf");
    EXPECT_EQ(display(g, 12), "-inf");
    EXPECT_EQ(display(g, 13), "6.00");
    EXPECT_EQ(display(g, 36), "0") << "the fuzz shows its integer part";
    EXPECT_EQ(display(g, 39), "-12");
    EXPECT_EQ(display(g, 3), "7");
    EXPECT_EQ(display(g, 1).size(), 42u);

    char tiny[4];
    g.getParameterDisplay(1, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "340");
}

TEST(TampuraParameters, StringParametersSelectFiles)
{
    host::set_console_echo({});
    TempFolder dir;
    const std::string a = dir.file("a.wav");
    ASSERT_TRUE(writeWave(a, 100, 1, steady(0.5f)));
    TampuraGenerator g(0, true, 1010);
    g.setStringParameter(3, a.c_str());
    EXPECT_STREQ(g.getStringParameter(3), a.c_str());
    EXPECT_NE(g.strings[3].player.buffer, nullptr);
    g.setStringParameter(2, nullptr);
    EXPECT_STREQ(g.getStringParameter(2), "");
    host::console_clear();

    g.setStringParameter(5, a.c_str());
    g.setStringParameter(-1, a.c_str());
    EXPECT_STREQ(g.getStringParameter(7), "");
    EXPECT_EQ(errorLines(),
              (std::vector<std::string>{"Bad index 5 for TampuraGenerator::setStringParameter\n",
                                        "Bad index -1 for TampuraGenerator::setStringParameter\n",
                                        "Bad index 7 for TampuraGenerator::getStringParameter\n"}));
}
