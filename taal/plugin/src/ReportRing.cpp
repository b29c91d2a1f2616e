#include "ReportRing.h"

ReportRecord* ReportRing::claim()
{
    if (closed_.load(std::memory_order_acquire))
        return nullptr;
    const unsigned start = next_.fetch_add(1, std::memory_order_relaxed);
    for (unsigned k = 0; k < kRecords; ++k)
    {
        ReportRecord& r = records_[(start + k) % kRecords];
        bool free = false;
        if (r.waiting.compare_exchange_strong(free, true, std::memory_order_acquire))
            return &r;
    }
    return nullptr;
}

ReportRecord* ReportRing::recordOf(const t_atom* atoms)
{
    for (ReportRecord& r : records_)
        if (r.atoms == atoms)
            return &r;
    return nullptr;
}

void ReportRing::release(ReportRecord* record)
{
    record->waiting.store(false, std::memory_order_release);
}

void ReportRing::close()
{
    closed_.store(true, std::memory_order_release);
}
