#pragma once
// The entries a Scheduler keeps: intrusive list nodes, so taking one out is O(1) and a node that is
// destroyed takes itself out of whichever list holds it (the scheduler's own, or the local list of a
// pass in progress). That is what makes destroying a suspended coroutine frame safe: its awaiter's
// node goes with it, so no wake-up can reach a frame that no longer exists.
#include <coroutine>
#include <cstddef>
#include <utility>

namespace engine {
class Scheduler;
}

namespace engine::detail {

class NodeList;
class RootState;

class SchedulerNode {
public:
    SchedulerNode() = default;
    // Awaiters may be moved before they suspend; a node is only ever linked after that, so a moved
    // node starts unlinked.
    SchedulerNode(SchedulerNode&&) noexcept {}
    SchedulerNode(const SchedulerNode&) = delete;
    SchedulerNode& operator=(const SchedulerNode&) = delete;
    SchedulerNode& operator=(SchedulerNode&&) = delete;
    virtual ~SchedulerNode() { Unlink(); }

    bool IsLinked() const { return list_ != nullptr; }
    bool IsIn(const NodeList& list) const { return list_ == &list; }
    void Unlink();

private:
    friend class NodeList;
    NodeList* list_ = nullptr;
    SchedulerNode* prev_ = nullptr;
    SchedulerNode* next_ = nullptr;
};

class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { Clear(); }

    // Takes the node out of any other list first.
    void PushBack(SchedulerNode& node);
    SchedulerNode* PopFront();
    void Remove(SchedulerNode& node);
    // Moves every node of `other`, in order, to the front / the back of this list.
    void PrependAll(NodeList& other);
    void AppendAll(NodeList& other);
    // Unlinks every node (they stay alive; they just belong to no list any more).
    void Clear();

    bool Empty() const { return head_ == nullptr; }
    std::size_t Size() const { return size_; }

private:
    void Relabel(SchedulerNode* first);

    SchedulerNode* head_ = nullptr;
    SchedulerNode* tail_ = nullptr;
    std::size_t size_ = 0;
};

// A suspended coroutine. `root` is the started task tree it belongs to, so the scheduler can resume
// it inside that tree's run bracket (see RootState).
class WaitNode : public SchedulerNode {
public:
    WaitNode() = default;
    WaitNode(WaitNode&& other) noexcept : SchedulerNode(std::move(other)) {}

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
class TickNode : public SchedulerNode {
public:
    virtual void OnFrame(Scheduler& scheduler) = 0;
    // The scheduler is being destroyed; the node must not reach it again.
    virtual void OnSchedulerGone() = 0;
};

}  // namespace engine::detail
