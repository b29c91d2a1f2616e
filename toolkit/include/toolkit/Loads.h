// The loads of one object: each asked for on the message side, done on the module's
// loader (LoadWorker), and finished back on the message side, where the console lines
// it wrote are posted for the object and what it made is taken up. A live host is never
// kept waiting: a load done wakes the object, whose glue then calls finish on its
// message side. An offline host (host_plays_live) waits for each load where it is
// asked for and finishes it at once, so that a render takes up every sound at the
// vector it did before the loader existed.
//
// A load asked for after another of the same key (a string, a selection) overtakes it:
// the one before, when done, is dropped unfinished (its lines are still posted). When
// the object goes, what it asked for is dropped too; the loader lets go of it.
#pragma once

#include <memory>

struct t_object;

// One load. Destroying it lets go of what run made and finish did not take.
class Load
{
public:
    virtual ~Load() = default;
    // On the loader's thread: the slow part, which touches nothing but the load.
    virtual void run() = 0;
    // On the message side, when nothing overtook it: takes up what run made.
    virtual void finish() = 0;
};

class Loads
{
public:
    // The object then holds the module's loader.
    Loads();
    ~Loads();
    Loads(const Loads&) = delete;
    Loads& operator=(const Loads&) = delete;

    // owner: the object whose console lines they are. wake: how the loader tells a live
    // host that finish is due (the glue schedules a call on the message side); true
    // when it will be called. At most one wake waits for finish at a time.
    void setOwner(t_object* owner, bool (*wake)(t_object* owner));

    // Message side: load is done on the loader and finished, later or (offline) now.
    void request(int key, std::unique_ptr<Load> load);
    // Message side: the loads done since, in the order they were asked for.
    void finish();
    // Whether a load waits for the loader or for finish.
    bool pending() const;

    // What the loader's jobs share with the object, which they may outlive.
    struct State;

private:
    std::shared_ptr<State> state_;
};
