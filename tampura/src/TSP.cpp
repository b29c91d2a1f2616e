#include "tampura/TSP.h"

#include "platform/AdditiveRandom.h"
#include "platform/random_seed.h"
#include "tampura/TampuraString.h"
#include "toolkit/Saturating.h"

namespace
{

// The module's random source: the audio thread draws from it, so it takes no lock.
platform::AdditiveRandom moduleRandom;

// Gaps sum in 64 bits: five int32 gaps cannot overflow it.
int64_t enabledGapsBelow(const TSP& t, int j)
{
    int64_t sum = 0;
    for (int i = 0; i < j; ++i)
        if (t.enabled[i])
            sum += t.gaps[i];
    return sum;
}

} // namespace

void seedRandomOnce()
{
    static const bool seeded = (moduleRandom.seed(platform::random_seed()), true);
    (void)seeded;
}

long nextRandom()
{
    return moduleRandom.next();
}

TSP::TSP()
    : position(0), strings(new TampuraString* [5] {}), vectorSize(256), sampleRate(44100),
      enabledGapSum(0), cycleLength(0), speedFactor(1.0f), speedPercent(100), fuzzMs(0.0f),
      fuzzy(0.0f), rescheduleRequested(false), randomSource(nextRandom), atSteps_(false),
      scheduleRequested_(false)
{
}

TSP::~TSP()
{
    delete[] strings;
}

void TSP::schedule()
{
    rescheduleRequested = false;
    const int64_t total = enabledGapsBelow(*this, 5);
    enabledGapSum = saturateToInt32(static_cast<long>(total));
    const float rate = static_cast<float>(sampleRate);
    const float speed = speedFactor;
    const float fuzz = fuzzMs;

    float shifts[5] = {};
    float jitter = 0.0f;
    // Every j draws, enabled or not, so the draws stay in step with the strings.
    if (fuzz != 0.0f)
        for (int j = 1; j < 5; ++j)
        {
            const long r = randomSource();
            shifts[j] = (static_cast<float>(r % 65537) * 3.0517112e-5f - 1.0f) * fuzz;
            jitter = jitter + shifts[j];
        }
    const int32_t plain = truncateToInt32(static_cast<float>(total) * speed * rate * 0.001f);
    int32_t cycle = truncateToInt32((static_cast<float>(total) + jitter) * speed * rate * 0.001f);
    // Shifts that add up to more than the gaps can end the cycle before it starts (a
    // cycle of no length plucks nothing and is never redrawn, a negative one runs with
    // no pluck in it) or stretch it past its plucks' sounds into silence. A cycle they
    // would leave no longer than 0, or longer than twice its gaps, is played unshifted;
    // the next wrap draws again. Shifts of up to a quarter of the gaps never meet this.
    const bool unshifted = cycle <= 0 || cycle > 2 * static_cast<int64_t>(plain);
    if (unshifted)
        cycle = plain;
    starts[0] = 0;
    for (int j = 1; j < 5; ++j)
    {
        const float g = static_cast<float>(enabledGapsBelow(*this, j));
        starts[j] = truncateToInt32((unshifted ? g : g + shifts[j]) * speed * rate * 0.001f);
    }
    cycleLength = cycle;
}

void TSP::reschedule()
{
    if (atSteps_)
        scheduleRequested_ = true;
    else
        schedule();
}

void TSP::step()
{
    if (scheduleRequested_.exchange(false))
        schedule();
    // One reading of each: the cycle may have been set to 0.
    const int32_t cycle = cycleLength;
    if (cycle == 0)
        return;
    const int64_t p = position;
    const int64_t n = vectorSize;

    for (int k = 0; k < 5; ++k)
    {
        const int64_t t = starts[k];
        if (enabled[k] && t <= p && p < t + n)
        {
            pluck(k);
            break;
        }
    }

    const int32_t next = static_cast<int32_t>((p + n) % cycle);
    position = next;
    const float fuzz = fuzzMs;
    if (next < n && fuzz > 2.0f)
        schedule();
    else if (fuzz == 0.0f && rescheduleRequested)
        schedule();
}

void TSP::pluck(int k)
{
    TampuraString* s = strings[k];
    if (s == nullptr)
        return;
    StringPlayer& player = s->player;
    const int32_t start = player.regionStart;
    player.trigger(start > 0 ? start : 0);
}
