#include <algorithm>
#include <cmath>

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

struct Scheduler
{
    std::mutex mutex;
    std::vector<Entry> queue;
    long next_sequence = 0;
    double now = 0.0;
};

Scheduler& scheduler()
{
    static Scheduler* s = new Scheduler;
    return *s;
}

} // namespace

namespace host_detail
{

void schedule(void* x, generic_fn fn, ScheduledThunk thunk, double delay, t_symbol* s, long argc,
              t_atom* argv)
{
    if (fn == nullptr)
        return;
    const long serial = host_internal::serial_of(x);
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    const double wait = std::isfinite(delay) && delay > 0.0 ? delay : 0.0;
    q.queue.push_back(Entry{q.now + wait, q.next_sequence++, x, serial, fn, thunk, s, argc, argv});
}

} // namespace host_detail

long gettime()
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    return static_cast<long>(q.now);
}

namespace host_internal
{

void cancel_scheduled(void* x)
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.queue.erase(
        std::remove_if(q.queue.begin(), q.queue.end(), [x](const Entry& e) { return e.x == x; }),
        q.queue.end());
}

} // namespace host_internal

namespace host
{

int run_scheduler()
{
    Scheduler& q = scheduler();
    long last;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        last = q.next_sequence; // calls queued while running wait for the next turn
    }
    int ran = 0;
    for (;;)
    {
        Entry e;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            auto due = q.queue.end();
            for (auto it = q.queue.begin(); it != q.queue.end(); ++it)
                if (it->sequence < last && it->due <= q.now &&
                    (due == q.queue.end() || it->due < due->due ||
                     (it->due == due->due && it->sequence < due->sequence)))
                    due = it;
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
    return static_cast<int>(q.queue.size());
}

void set_time(double ms)
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.now = ms;
}

double time_ms()
{
    Scheduler& q = scheduler();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.now;
}

} // namespace host
