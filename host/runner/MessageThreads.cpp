#include "MessageThreads.h"

MessageThreads::MessageThreads(int threads, std::vector<long long> due,
                               std::function<void(std::size_t)> deliver)
    : due_(std::move(due)), deliver_(std::move(deliver)), stride_(static_cast<std::size_t>(threads))
{
    for (std::size_t k = 0; k < stride_; ++k)
        threads_.emplace_back([this, k] { send(k); });
}

MessageThreads::~MessageThreads()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void MessageThreads::release(long long sample)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return delivered_ == released_; });
    const std::size_t before = released_;
    while (released_ < due_.size() && due_[released_] <= sample)
        ++released_;
    if (released_ != before)
        changed_.notify_all();
}

// Thread k sends messages k, k + stride, k + 2 x stride, ... each once it is released.
void MessageThreads::send(std::size_t from)
{
    for (std::size_t i = from; i < due_.size(); i += stride_)
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this, i] { return i < released_ || stopping_; });
            if (i >= released_)
                return;
        }
        deliver_(i);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++delivered_;
        }
        changed_.notify_all();
    }
}
