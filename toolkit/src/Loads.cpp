#include "toolkit/Loads.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/console.h"
#include "host/scheduler.h"
#include "toolkit/LoadWorker.h"

namespace
{

struct Entry
{
    int key;
    long serial;
    std::unique_ptr<Load> load;
    std::vector<ConsoleCapture::Line> lines;
    bool done = false;
};

} // namespace

// Shared with the loader's jobs, which may outlive the object.
struct Loads::State
{
    mutable std::mutex mutex;
    std::condition_variable done;
    bool closed = false; // the object is going: nothing more is kept for it
    t_object* owner = nullptr;
    bool (*wake)(t_object*) = nullptr;
    bool woken = false;
    std::map<int, long> latest; // the serial of each key's last request
    std::deque<std::shared_ptr<Entry>> ready;
    int pending = 0; // asked for and not yet ready
};

namespace
{

void work(const std::shared_ptr<Loads::State>& s, const std::shared_ptr<Entry>& e, bool live)
{
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->closed)
        {
            --s->pending;
            return;
        }
    }
    {
        ConsoleCapture capture;
        e->load->run();
        e->lines = capture.take();
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    --s->pending;
    if (s->closed)
        return; // the load goes with the job, off the message side
    e->done = true;
    s->ready.push_back(e);
    s->done.notify_all();
    // Under the lock, which the object takes before it goes: the owner is alive.
    if (live && !s->woken && s->wake != nullptr)
        s->woken = s->wake(s->owner);
}

} // namespace

Loads::Loads() : state_(std::make_shared<State>())
{
    LoadWorker::module().attach();
}

Loads::~Loads()
{
    std::deque<std::shared_ptr<Entry>> left;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->closed = true;
        left.swap(state_->ready);
    }
    left.clear();
    LoadWorker::module().detach();
}

void Loads::setOwner(t_object* owner, bool (*wake)(t_object*))
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->owner = owner;
    state_->wake = wake;
}

void Loads::request(int key, std::unique_ptr<Load> load)
{
    if (load == nullptr)
        return;
    finish(); // what is done already comes first
    auto e = std::make_shared<Entry>();
    e->key = key;
    e->load = std::move(load);
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        e->serial = ++state_->latest[key];
        ++state_->pending;
    }
    const bool live = host_plays_live();
    LoadWorker::module().submit([s = state_, e, live] { work(s, e, live); });
    if (live)
        return;
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->done.wait(lock, [&] { return e->done; });
    }
    finish();
}

void Loads::finish()
{
    std::deque<std::shared_ptr<Entry>> ready;
    t_object* owner;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        ready.swap(state_->ready);
        state_->woken = false;
        owner = state_->owner;
    }
    for (const std::shared_ptr<Entry>& e : ready)
    {
        for (const ConsoleCapture::Line& line : e->lines)
        {
            if (line.kind == ConsoleCapture::Line::Error)
                object_error(owner, "%s", line.text.c_str());
            else if (line.kind == ConsoleCapture::Line::Post)
                object_post(owner, "%s", line.text.c_str());
            else
                object_stderr(owner, line.text.c_str());
        }
        bool latest;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            latest = state_->latest[e->key] == e->serial;
        }
        if (latest)
            e->load->finish();
        e->load.reset();
    }
}

bool Loads::pending() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->pending > 0 || !state_->ready.empty();
}
