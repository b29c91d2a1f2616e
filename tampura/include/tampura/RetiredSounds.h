// Samples that no string plays any more, given back (SharedSounds::giveBack) on a
// message thread once the audio thread has provably moved past them: another
// generator's hold keeps them, the last hold frees them. The audio thread marks the start and the
// end of every vector and never frees anything itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class BufferAudio;

class RetiredSounds
{
public:
    RetiredSounds() = default;
    // Frees every sound still waiting: no vector runs any more.
    ~RetiredSounds();
    RetiredSounds(const RetiredSounds&) = delete;
    RetiredSounds& operator=(const RetiredSounds&) = delete;

    // ---- the audio thread ----
    // Before the vector takes up the strings' new sounds.
    void vectorStarts()
    {
        ++vectors_;
        // Against retire's fence: either this vector's take-up sees the new sounds, or
        // retire sees the vector under way and waits for its end.
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    void vectorEnds() { ++vectors_; }

    // ---- the message side (one thread at a time) ----
    // buffer is let go: every string has been handed another sound since. It is freed
    // at once when no vector is under way, whose start would take up the new sounds
    // first; otherwise when the vector under way has ended.
    void retire(BufferAudio* buffer);
    // Frees the sounds whose vector has ended.
    void collect();
    // Sounds waiting for their vector to end.
    std::size_t waiting() const { return waiting_.size(); }

private:
    // Vector starts and ends so far: odd while a vector runs.
    std::atomic<uint64_t> vectors_{0};
    // Each sound with the count at which it was let go.
    std::vector<std::pair<BufferAudio*, uint64_t>> waiting_;
};
