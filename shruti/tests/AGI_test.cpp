#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Console.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "shruti/AGI.h"

namespace
{

class MockEngine : public AGI
{
public:
    MOCK_METHOD(void, setSampleRate, (float), (override));
    MOCK_METHOD(void, prepare, (), (override));
    MOCK_METHOD(bool, isActive, (), (override));
    MOCK_METHOD(void, process, (float**), (override));
    MOCK_METHOD(void, setVectorSize, (int), (override));
    void baseSetVectorSize(int n) { AGI::setVectorSize(n); }
};

long bundleMessages()
{
    const std::vector<std::string> lines = testsupport::errorLines();
    return std::count(lines.begin(), lines.end(),
                      "Bundle org.vindrasol.test.shruti not found. Using main bundle instead.");
}

TEST(AGI, StartsEmptyAndLooksUpTheBundleOncePerModule)
{
    host::set_console_echo({});
    MockEngine first;
    EXPECT_EQ(first.vectorSize, 0);
    EXPECT_EQ(first.performCount, 0u);
    MockEngine second;
    EXPECT_EQ(bundleMessages(), 1);
}

TEST(AGI, StartSignalsCallsRateThenSizeThenPrepare)
{
    MockEngine engine;
    ON_CALL(engine, setVectorSize).WillByDefault([&](int n) { engine.baseSetVectorSize(n); });
    testing::InSequence order;
    EXPECT_CALL(engine, setSampleRate(48000.0f));
    EXPECT_CALL(engine, setVectorSize(128));
    EXPECT_CALL(engine, prepare());
    engine.startSignals(48000.0f, 128);
    EXPECT_EQ(engine.vectorSize, 128);
}

TEST(AGI, PerformCountsEveryVectorButRendersOnlyWhenEnabled)
{
    MockEngine engine;
    float vector[4] = {};
    float* signals[1] = {vector};
    EXPECT_CALL(engine, process(signals)).Times(1);
    engine.performVector(true, signals);
    engine.performVector(false, signals);
    engine.performVector(true, signals);
    EXPECT_EQ(engine.performCount, 3u);
}

TEST(AGI, PerformCountWrapsWithoutOverflow)
{
    MockEngine engine;
    engine.performCount = UINT32_MAX;
    engine.performVector(true, nullptr);
    EXPECT_EQ(engine.performCount, 0u);
}

} // namespace
