/*
 * Checks that TuningGroup adds semitones, cents and tenths into one frequency ratio and passes it
 * to its listeners. A setter that changes its component tells the listeners in the order they were
 * appended; one that repeats the present value tells nobody. Recorder stores its id with each
 * ratio, so one shared log shows both who was told and when.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/TuningGroup.h"

namespace
{

using Heard = std::vector<std::pair<int, float>>;

struct Recorder : TuningListener
{
    Recorder(int id, Heard* heard) : id(id), heard(heard) {}
    void tuningChanged(float ratio) override { heard->push_back({id, ratio}); }
    int id;
    Heard* heard;
};

} // namespace

TEST(TuningGroup, ChangesReachEveryListenerOnceInAppendOrder)
{
    Heard heard;
    Recorder first(1, &heard), second(2, &heard), third(3, &heard);
    TuningGroup group;
    group.listeners.append(&first);
    group.listeners.append(&second);
    group.listeners.append(&third);

    group.setCents(100.0f);
    // 100 cents are one semitone, so the ratio is 2 to the power 1/12.
    const float semitone = static_cast<float>(1.0594630943592953);
    EXPECT_EQ(heard, (Heard{{1, semitone}, {2, semitone}, {3, semitone}}));

    heard.clear();
    group.setCents(100.0f);
    group.setSemitones(0);
    group.setTenths(0);
    EXPECT_TRUE(heard.empty());
}

TEST(TuningGroup, RatioAddsTheThreeComponents)
{
    // Tenths are tenths of a cent: in the first case 500 of them make 50 cents and cancel the -50,
    // leaving 12 semitones and the ratio 2.
    struct Case
    {
        int16_t semitones;
        float cents;
        int16_t tenths;
        float ratio;
    } cases[] = {
        {12, -50.0f, 500, 2.0f},
        {-12, 0.0f, 0, 0.5f},
        {0, 0.0f, 1000, static_cast<float>(1.0594630943592953)},
        {7, 0.0f, 0, static_cast<float>(1.4983070768766815)},
    };
    for (const Case& c : cases)
    {
        Heard heard;
        Recorder listener(1, &heard);
        TuningGroup group;
        group.listeners.append(&listener);
        group.setSemitones(c.semitones);
        group.setCents(c.cents);
        group.setTenths(c.tenths);
        EXPECT_EQ(group.ratio(), c.ratio) << c.semitones << " " << c.cents << " " << c.tenths;
        ASSERT_FALSE(heard.empty());
        // Earlier setters may have reported partial sums, so only the last ratio heard has to be
        // the final one.
        EXPECT_EQ(heard.back().second, c.ratio);
    }
}

TEST(TuningGroup, ListenersBehindAFreeHeadAreTold)
{
    Heard heard;
    Recorder head(1, &heard), behind(2, &heard);
    TuningGroup group;
    group.listeners.append(&head);
    group.listeners.append(&behind);
    // Frees the head's slot but keeps its node, so the walk must skip the null item and go on.
    group.listeners.first()->item = nullptr;
    group.setSemitones(12);
    EXPECT_EQ(heard, (Heard{{2, 2.0f}}));

    TuningGroup alone;
    alone.listeners.append(&head);
    alone.setSemitones(-12);
    EXPECT_EQ(heard.back(), (std::pair<int, float>{1, 0.5f}));
}
