#pragma once
// The entries a Scheduler keeps in its lists (see NodeList.h for why they are intrusive).
#include <coroutine>
#include <utility>

#include "engine/async/detail/NodeList.h"

namespace engine {
class Scheduler;
}

namespace engine::detail {

class RootState;

// A suspended coroutine. The root is the started task tree it belongs to, so the scheduler can
// resume it inside that tree's run bracket (see RootState).
class WaitNode : public ListNode {
public:
    WaitNode() = default;
    WaitNode(WaitNode&& other) noexcept : ListNode(std::move(other)) { }

    // Polled nodes are asked once per scheduler pass whether they may resume.
    virtual bool IsDue(Scheduler&) { return false; }

    // Moves the node to the scheduler's ready queue (resumed in its current or next pass). Harmless
    // when the node is not waiting, or its scheduler is gone.
    void Wake();

private:
    friend class engine::Scheduler;
    std::coroutine_handle<> handle_;
    RootState* root_ = nullptr;
    Scheduler* scheduler_ = nullptr;
};

// Something the scheduler calls once per frame (timers). OnFrame may destroy the node itself, as long
// as it does not touch the node afterwards.
class TickNode : public ListNode {
public:
    virtual void OnFrame(Scheduler& scheduler) = 0;
    // The scheduler is being destroyed; the node must not reach it again.
    virtual void OnSchedulerGone() = 0;
};

} // namespace engine::detail
