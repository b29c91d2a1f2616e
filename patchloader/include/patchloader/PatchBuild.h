// A stored patch description built into a patcher a piece at a time (a box, a
// connection, a saved value, a level's attributes), in the order buildPatch builds it
// at once: a live host builds a large one over several turns of its scheduler, so
// that no turn keeps it long.
//
// Each level in this order: its attributes, each box (made, given its attributes, its
// saved values collected, then its subpatcher built, depth first), all connections,
// all saved values. At the end the host is told that the patcher is built
// (patcher_built).
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "host/host.h"

class _fdv;
class _fdvs;

class PatchBuild
{
public:
    using Budget = std::chrono::steady_clock::duration;
    static constexpr Budget kWhole = Budget::max();

    // Builds nothing when patcher or description is null or description is not a
    // block. The description must outlive the build.
    PatchBuild(t_object* patcher, _fdv* description);

    // Builds the next pieces, at least one, until all is built or budget has passed
    // (kWhole: all of it); true once all is built and the host told so, in a run of
    // its own unless the run builds all.
    bool run(Budget budget);
    bool done() const { return levels_.empty() && built_ == nullptr; }

private:
    struct Level
    {
        enum Phase
        {
            Attributes,
            Boxes,
            Connections,
            Values
        };
        Level(t_object* p, _fdvs* d) : patcher(p), description(d) {}
        t_object* patcher;
        _fdvs* description;
        Phase phase = Attributes;
        std::size_t next = 0; // in the phase's items
        std::vector<_fdv*> boxes;
        std::vector<_fdv*> connections;
        std::vector<t_object*> places; // the box of each made so far, or null
        std::vector<_fdvs*> saved;
    };

    void begin(t_object* patcher, _fdv* description);
    void piece();
    // On past what is built: the phases with nothing left, then the levels.
    void settle();

    std::vector<Level> levels_; // the one being built last, inside the ones before it
    t_object* built_ = nullptr; // all built, the host not yet told
};
