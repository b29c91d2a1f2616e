// The string on its bridge keeps its energy balance: without losses, once the finger
// has let go, its discrete energy stays as it was while the string strikes the bridge
// again and again; with the string's, the thread's and the contact's own losses it only
// ever falls. The finger holds the string drawn aside by the given distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StringOnBridge.h"

namespace
{

using namespace sounds;

constexpr double kRate = 44100.0;

StringOnBridgeSettings sa()
{
    StringOnBridgeSettings s{};
    s.pitch = 130.8;
    s.length = 1.02;
    s.wire = {"steel", 0.45e-3, 7850.0, 2.0e11};
    s.t60 = 15.0;
    s.t60At2k = 8.0;
    s.pluckAt = 0.36;
    s.pluckWidth = 0.012;
    s.pluckDisplacement = 3e-3;
    s.pluckRelease = 1e-4;
    s.threadAt = 1.5e-3;
    s.threadStiffness = 2e4;
    s.threadDamping = 0.01;
    s.topAt = 0.014;
    s.gapAtTop = 0.0;
    s.curvature = 1.0;
    s.bridgeFrom = 2e-3;
    s.bridgeTo = 0.016;
    s.bridgePoints = 15;
    s.contactStiffness = 1e10;
    return s;
}

TEST(StringOnBridge, TheContactNeitherMakesNorLosesEnergyWithoutLosses)
{
    StringOnBridgeSettings s = sa();
    s.t60 = s.t60At2k = INFINITY;
    s.threadDamping = 0.0;
    StringOnBridge string(s, kRate);
    for (int i = 0; i < 10; ++i) // the finger lets go
        string.step();
    const double start = string.energy();
    double drift = 0.0;
    int touchingSteps = 0;
    for (int i = 0; i < kRate; ++i)
    {
        string.step();
        touchingSteps += string.touching() > 0;
        drift = std::max(drift, std::fabs(string.energy() - start) / start);
    }
    EXPECT_GT(touchingSteps, 1000);
    EXPECT_LT(drift, 1e-9);
}

TEST(StringOnBridge, WithLossesTheEnergyOnlyFalls)
{
    StringOnBridge string(sa(), kRate);
    for (int i = 0; i < 10; ++i)
        string.step();
    const double start = string.energy();
    double last = start;
    for (int i = 0; i < kRate; ++i)
    {
        string.step();
        const double e = string.energy();
        ASSERT_LE(e, last * (1.0 + 1e-12)) << "step " << i;
        last = e;
    }
    EXPECT_LT(last, 0.9 * start);
}

// Held aside, the string stores the energy of its pull: half the force times the
// distance, for a string drawn far less than its length, whatever its tension.
TEST(StringOnBridge, TheFingerHoldsTheStringDrawnAsideByTheGivenDistance)
{
    for (const double mm : {2.0, 4.0})
    {
        StringOnBridgeSettings s = sa();
        s.pluckDisplacement = mm * 1e-3;
        const StringOnBridge string(s, kRate);
        // A pad 12 mm wide pulls on a triangle of string: its stored energy is that of
        // the tension stretched over the two sides.
        const double a = s.pluckAt, b = s.length - a, d = s.pluckDisplacement;
        const double triangle = 0.5 * tension(s) * d * d * (1.0 / a + 1.0 / b);
        EXPECT_NEAR(string.energy() / triangle, 1.0, 0.05) << mm << " mm";
    }
}

} // namespace
