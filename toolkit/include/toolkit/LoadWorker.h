// The module's loader: one thread that does what a message asks for and a vector
// could not wait for (reading a sound file, deciphering a stored patch), so that the
// host's threads (in Pd the audio's too) never wait for it. Jobs run one at a time, in
// the order they came. The thread starts with the first job of the objects that use
// it and ends after the last object has gone, once the jobs left have run; the
// module's unloading waits for the job under way and drops the others.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class LoadWorker
{
public:
    static LoadWorker& module();

    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    // An object starts or stops using the loader.
    void attach();
    void detach();
    // Runs job on the loader's thread after the jobs before it; returns at once.
    void submit(std::function<void()> job);

private:
    LoadWorker() = default;
    ~LoadWorker();
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int users_ = 0;
    bool running_ = false; // the thread has not yet seen its end
    bool unloading_ = false;
    std::thread thread_;
};
