#pragma once
// One started task tree: a fire-and-forget task or a routine. It owns the driver frame, which owns
// (through the Task objects it awaits) every frame of the tree, so destroying the driver destroys
// the whole tree, and every awaiter in it unregisters itself on the way.
//
// Destroying a frame that is executing is undefined, so a stop that arrives while the tree runs
// (a routine that disables its own behaviour, say) is only recorded; the scheduler carries it out as
// soon as the tree suspends. The scheduler brackets every resumption of the tree (and every test of
// a wait-until predicate of it) with a run count for exactly that reason.
#include <coroutine>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

namespace engine {
class Scheduler;
}

namespace engine::detail {

class RootState {
public:
    RootState(Scheduler& scheduler, std::coroutine_handle<> driver);
    RootState(const RootState&) = delete;
    RootState& operator=(const RootState&) = delete;
    ~RootState();

    // True once the tree has completed or been stopped.
    bool IsFinished() const { return finished_; }
    bool IsRunning() const { return running_ > 0; }

    // Ends the tree for good without resuming it. While it runs, this takes effect at its next
    // suspension.
    void Stop();

    // The behaviour a routine belongs to (identity only, never dereferenced), else nullptr.
    const void* owner = nullptr;
    // The same behaviour as a live reference: the tree's resumptions run as its code.
    Ref<Object> ownerObject;
    // Liveness hooks of the owner; dropped with the state, after the frame is gone.
    std::vector<Connection> connections;

private:
    friend class engine::Scheduler;

    void DestroyFrame();

    Scheduler* scheduler_;
    std::coroutine_handle<> driver_;
    int running_ = 0;
    bool stopRequested_ = false;
    bool finished_ = false;
    std::list<std::shared_ptr<RootState>>::iterator self_;
    bool listed_ = false;
};

} // namespace engine::detail
