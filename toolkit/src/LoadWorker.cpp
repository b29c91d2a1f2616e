#include "toolkit/LoadWorker.h"

LoadWorker& LoadWorker::module()
{
    // Made by the first object, so that it goes before the module's statics made
    // earlier, which a job may still use while the thread ends.
    static LoadWorker worker;
    return worker;
}

LoadWorker::~LoadWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unloading_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Jobs left are dropped unrun: each lets go of what it holds.
    jobs_.clear();
}

void LoadWorker::attach()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++users_;
}

void LoadWorker::detach()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (users_ > 0)
            --users_;
    }
    wake_.notify_all();
}

void LoadWorker::submit(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        // Started by the first job rather than the first object: making a box never
        // waits for a thread to start (the first of a process takes a tenth of a ms).
        if (!running_)
        {
            // The thread before has seen its end: joining it waits for nothing.
            if (thread_.joinable())
                thread_.join();
            running_ = true;
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_all();
}

void LoadWorker::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        wake_.wait(lock, [this] { return !jobs_.empty() || users_ == 0 || unloading_; });
        if (jobs_.empty() || unloading_)
        {
            running_ = false;
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what it holds goes here, off the caller's thread
        lock.lock();
    }
}
