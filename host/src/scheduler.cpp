#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "internal.h"

namespace
{

struct Entry
{
    double due;
    long sequence;
    void* x;
    long serial; // x's, so that a call for a freed object never runs
    host_detail::generic_fn fn;
    host_detail::ScheduledThunk thunk;
    t_symbol* selector;
    long argc;
    t_atom* argv; // kept as given: callers pass arrays that outlive the call
};

// The calls made since the scheduler last looked: a bounded queue that any number of
// threads fill and empty without a lock or an allocation (each cell's sequence says
// whose turn it is), so that the audio thread can schedule.
class Arrivals
{
public:
    static const std::size_t kCapacity = 4096;

    Arrivals()
    {
        for (std::size_t i = 0; i < kCapacity; ++i)
            cells_[i].turn.store(i, std::memory_order_relaxed);
    }

    // False when kCapacity calls are waiting already.
    bool push(const Entry& e)
    {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& c = cells_[pos % kCapacity];
            const std::size_t turn = c.turn.load(std::memory_order_acquire);
            const auto ahead = static_cast<std::ptrdiff_t>(turn - pos);
            if (ahead == 0)
            {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                {
                    c.entry = e;
                    c.turn.store(pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (ahead < 0)
                return false;
            else
                pos = tail_.load(std::memory_order_relaxed);
        }
    }

    bool pop(Entry& e)
    {
        std::size_t pos = head_.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& c = cells_[pos % kCapacity];
            const std::size_t turn = c.turn.load(std::memory_order_acquire);
            const auto ahead = static_cast<std::ptrdiff_t>(turn - (pos + 1));
            if (ahead == 0)
            {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                {
                    e = c.entry;
                    c.turn.store(pos + kCapacity, std::memory_order_release);
                    return true;
                }
            }
            else if (ahead < 0)
                return false;
            else
                pos = head_.load(std::memory_order_relaxed);
        }
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> turn;
        Entry entry;
    };
    Cell cells_[kCapacity];
    std::atomic<std::size_t> tail_{0};
    std::atomic<std::size_t> head_{0};
};

struct Scheduler
{
    Arrivals arrivals;
    std::atomic<long> refused{0}; // calls that found the arrivals full
    std::atomic<double> now{0.0};
    std::mutex mutex; // the queue below, on the scheduler's side only
    std::vector<Entry> queue;
    long next_sequence = 0;

    // Moves the arrivals into the queue, in the order they came; under mutex.
    void take_arrivals()
    {
        Entry e;
        while (arrivals.pop(e))
        {
            e.sequence = next_sequence++;
            queue.push_back(e);
        }
    }
};

Scheduler& scheduler()
{
    static Scheduler* s = new Scheduler;
    return *s;
}

// Made when the host loads, so that no first call makes it on the audio thread. A load
// without the memory for it leaves it to the first call, whose caller can say so: a
// library's set-up has no one to tell.
const bool scheduler_made = []
{
    try
    {
        scheduler();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}();

} // namespace

namespace host_detail
{

bool schedule(void* x, generic_fn fn, ScheduledThunk thunk, double delay, t_symbol* s, long argc,
              t_atom* argv)
{
    if (fn == nullptr)
        return false;
    Scheduler& q = scheduler();
    const double wait = std::isfinite(delay) && delay > 0.0 ? delay : 0.0;
    const Entry e{q.now.load() + wait, 0, x, host_internal::serial_of(x), fn, thunk, s, argc, argv};
    if (q.arrivals.push(e))
        return true;
    ++q.refused;
    return false;
}

} // namespace host_detail

long gettime()
{
    return static_cast<long>(scheduler().now.load());
}

namespace
{

std::atomic<bool> playing_live{false};

} // namespace

bool host_plays_live()
{
    return playing_live.load(std::memory_order_relaxed);
}

namespace host_internal
{

void cancel_scheduled(void* x)
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.take_arrivals();
    q.queue.erase(
        std::remove_if(q.queue.begin(), q.queue.end(), [x](const Entry& e) { return e.x == x; }),
        q.queue.end());
}

} // namespace host_internal

namespace host
{

void set_plays_live(bool live)
{
    playing_live.store(live, std::memory_order_relaxed);
}

int run_scheduler()
{
    Scheduler& q = scheduler();
    const long refused = q.refused.exchange(0);
    if (refused > 0)
        error("scheduler: %ld calls refused: %zu were waiting already", refused,
              Arrivals::kCapacity);
    long last;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.take_arrivals();
        last = q.next_sequence; // calls queued while running wait for the next turn
    }
    // The calls due, earliest first and those due at once in the order they came, by
    // (due, sequence): put in order once rather than searched for at every call, which
    // took the square of the calls waiting. Ordered again when the time moves on; a
    // call that a call before it cancelled is no longer in the queue.
    std::vector<std::pair<double, long>> order;
    std::size_t next = 0;
    double ordered_at = std::numeric_limits<double>::quiet_NaN();
    int ran = 0;
    for (;;)
    {
        Entry e;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            q.take_arrivals();
            const double now = q.now.load();
            if (!(now == ordered_at))
            {
                order.clear();
                next = 0;
                for (const Entry& waiting : q.queue)
                    if (waiting.sequence < last && waiting.due <= now)
                        order.emplace_back(waiting.due, waiting.sequence);
                std::sort(order.begin(), order.end());
                ordered_at = now;
            }
            auto due = q.queue.end();
            while (due == q.queue.end() && next < order.size())
            {
                // The queue is in the order of sequence.
                const long sequence = order[next++].second;
                auto it = std::lower_bound(q.queue.begin(), q.queue.end(), sequence,
                                           [](const Entry& a, long s) { return a.sequence < s; });
                if (it != q.queue.end() && it->sequence == sequence)
                    due = it;
            }
            if (due == q.queue.end())
                break;
            e = *due;
            q.queue.erase(due);
        }
        // The object may be freed on another thread between the queue and the call.
        auto* x = static_cast<t_object*>(e.x);
        if (x != nullptr && !host_internal::acquire(x, e.serial))
            continue;
        e.thunk(e.fn, e.x, e.selector, e.argc, e.argv);
        if (x != nullptr)
            host_internal::release(x);
        ++ran;
    }
    return ran;
}

int scheduled_count()
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.take_arrivals();
    return static_cast<int>(q.queue.size());
}

void set_time(double ms)
{
    scheduler().now.store(ms);
}

double time_ms()
{
    return scheduler().now.load();
}

} // namespace host
