// The reports of one rk~ object on their way to its outlets. The scheduler keeps the
// atoms it is handed until it makes the call, so every report is copied into a record
// of its own: a later report cannot change an earlier one before it is sent. Any
// thread claims a record (the audio thread among them) without waiting or
// allocating; the output routine gives it back once it has sent it. A report that
// finds every record still waiting is dropped.
#pragma once

#include <atomic>

#include "host/host.h"

struct ReportRecord
{
    t_atom atoms[8];
    // Made into the symbol atoms when the report is sent, on the scheduler thread:
    // the audio thread keeps out of the host's symbol table. Texts of the book, which
    // outlives every report.
    const char* texts[5];
    t_symbol** symbolCache; // a beat's: its slot's entry of the phrase's symbol cache
    std::atomic<bool> waiting{false};
};

class ReportRing
{
public:
    static const int kRecords = 64;

    // A record to fill, or null when every one is waiting or the ring is closed.
    ReportRecord* claim();
    // The record whose atoms these are, or null for atoms of no record.
    ReportRecord* recordOf(const t_atom* atoms);
    void release(ReportRecord* record);
    // No report is accepted any more: the object is going.
    void close();

private:
    ReportRecord records_[kRecords];
    std::atomic<unsigned> next_{0};
    std::atomic<bool> closed_{false};
};
