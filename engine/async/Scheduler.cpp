#include "engine/async/Scheduler.h"

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/RunningCode.h"

namespace engine {

Scheduler::Scheduler(Engine& engine) : engine_(engine), clockFrame_(engine.FrameCount())
{
    hook_ = engine_.AddFrameHook(FramePhase::UpdateTasks, [this] { Update(); });
}

Scheduler::~Scheduler()
{
    shuttingDown_ = true;
    engine_.RemoveFrameHook(hook_);
    // Destroying a tree's frames may stop or finish other trees; take them one at a time.
    while (!roots_.empty()) {
        std::shared_ptr<detail::RootState> root = roots_.front();
        root->Stop();
        if (!roots_.empty() && roots_.front() == root)
            roots_.pop_front();
    }
    retired_.clear();
    destroyTokens_.clear();
    // Waiters outside any tree (a frame kept in a Task object the engine does not own) stay behind;
    // make sure they can never call back into this scheduler.
    for (detail::NodeList* list : {&polled_, &parked_, &ready_}) {
        while (auto* node = static_cast<detail::WaitNode*>(list->PopFront())) {
            node->scheduler_ = nullptr;
            node->root_ = nullptr;
        }
    }
    while (auto* node = static_cast<detail::TickNode*>(timers_.PopFront()))
        node->OnSchedulerGone();
}

Scheduler& Scheduler::Current() { return Engine::Current().Service<Scheduler>(); }

int Scheduler::Frame() const { return engine_.FrameCount(); }

void Scheduler::SyncClock()
{
    int frame = engine_.FrameCount();
    if (frame == clockFrame_)
        return;
    clockFrame_ = frame;
    gameTime_ += engine_.DeltaTime();
    realTime_ += engine_.UnscaledDeltaTime();
}

double Scheduler::GameTime()
{
    SyncClock();
    return gameTime_;
}

double Scheduler::RealTime()
{
    SyncClock();
    return realTime_;
}

std::size_t Scheduler::WaitingCount() const { return polled_.Size() + parked_.Size() + ready_.Size(); }

void Scheduler::Park(detail::WaitNode& node, std::coroutine_handle<> handle, bool polled)
{
    node.handle_ = handle;
    node.root_ = currentRoot_;
    node.scheduler_ = this;
    (polled ? polled_ : parked_).PushBack(node);
}

void Scheduler::Wake(detail::WaitNode& node)
{
    // Only a node that is actually waiting: one that is being resumed right now (unlinked) must not
    // be queued a second time.
    if (!node.IsLinked() || node.IsIn(ready_))
        return;
    ready_.PushBack(node);
}

void Scheduler::AddTimer(detail::TickNode& node) { timers_.PushBack(node); }

std::shared_ptr<detail::RootState> Scheduler::CreateRoot(std::coroutine_handle<> driver)
{
    auto root = std::make_shared<detail::RootState>(*this, driver);
    roots_.push_front(root);
    root->self_ = roots_.begin();
    root->listed_ = true;
    if (shuttingDown_)
        root->Stop();
    return root;
}

void Scheduler::RunRoot(detail::RootState& root)
{
    if (root.finished_ || !root.driver_)
        return;
    RunningCode running(root.ownerObject.Get());
    detail::RootState* previous = std::exchange(currentRoot_, &root);
    Enter(&root);
    root.driver_.resume();
    Leave(&root);
    currentRoot_ = previous;
}

void Scheduler::Retire(detail::RootState& root)
{
    if (!root.listed_)
        return;
    root.listed_ = false;
    retired_.splice(retired_.end(), roots_, root.self_);
}

void Scheduler::Enter(detail::RootState* root)
{
    if (root)
        ++root->running_;
}

void Scheduler::Leave(detail::RootState* root)
{
    if (!root || --root->running_ > 0 || root->finished_)
        return;
    if (root->driver_.done() || root->stopRequested_)
        root->DestroyFrame();
}

void Scheduler::Resume(detail::WaitNode& node)
{
    node.Unlink();
    detail::RootState* root = node.root_;
    // Until the tree suspends again, its owner may not be freed under it (a routine that destroys
    // its own object immediately); the destruction runs when this scope ends.
    RunningCode running(root ? root->ownerObject.Get() : nullptr);
    detail::RootState* previous = std::exchange(currentRoot_, root);
    Enter(root);
    node.handle_.resume();
    Leave(root);
    currentRoot_ = previous;
}

void Scheduler::DrainReady()
{
    while (auto* node = static_cast<detail::WaitNode*>(ready_.PopFront()))
        Resume(*node);
}

void Scheduler::RunPolled()
{
    detail::NodeList pass;
    pass.AppendAll(polled_);
    detail::NodeList kept;
    while (auto* node = static_cast<detail::WaitNode*>(pass.PopFront())) {
        // Listed while it is tested, so that whatever the test does can still unlink it.
        kept.PushBack(*node);
        detail::RootState* root = node->root_;
        RunningCode running(root ? root->ownerObject.Get() : nullptr);
        detail::RootState* previous = std::exchange(currentRoot_, root);
        // Inside the tree's run bracket: a predicate that stops its own routine cannot destroy the
        // frame (and this node) under our feet; the stop happens in Leave.
        Enter(root);
        if (node->IsDue(*this)) {
            node->Unlink();
            node->handle_.resume();
        }
        Leave(root);
        currentRoot_ = previous;
    }
    // Kept nodes were registered before anything that waited during this pass.
    polled_.PrependAll(kept);
}

void Scheduler::RunTimers()
{
    detail::NodeList pass;
    pass.AppendAll(timers_);
    detail::NodeList kept;
    while (auto* node = static_cast<detail::TickNode*>(pass.PopFront())) {
        kept.PushBack(*node);
        // One failing callback must not cost the other timers (or the rest of the pass) their turn.
        try {
            node->OnFrame(*this);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    timers_.PrependAll(kept);
}

void Scheduler::Update()
{
    if (updating_)
        return;
    updating_ = true;
    struct PassEnd {
        bool& flag;
        ~PassEnd() { flag = false; }
    } passEnd {updating_};

    SyncClock();
    retired_.clear();
    for (std::uint64_t id : firedTokens_)
        destroyTokens_.erase(id);
    firedTokens_.clear();

    DrainReady();
    RunPolled();
    RunTimers();
    DrainReady();
}

CancellationToken Scheduler::DestroyToken(Component& component)
{
    std::uint64_t id = component.GetInstanceId();
    if (auto it = destroyTokens_.find(id); it != destroyTokens_.end())
        return it->second.source.Token();

    if (component.IsDestroyed()) {
        CancellationTokenSource cancelled;
        cancelled.Cancel();
        return cancelled.Token();
    }
    DestroyTokenEntry& entry = destroyTokens_[id];
    entry.connection = component.OnDestroyed([this, id] {
        auto it = destroyTokens_.find(id);
        if (it == destroyTokens_.end() || it->second.fired)
            return;
        it->second.fired = true;
        // The entry (and this callback's connection) is dropped in the next pass, not inside it.
        firedTokens_.push_back(id);
        CancellationTokenSource source = it->second.source;
        source.Cancel();
    });
    return entry.source.Token();
}

void Scheduler::StopRoutines(const void* owner)
{
    if (!owner)
        return;
    std::vector<std::shared_ptr<detail::RootState>> matches;
    for (const auto& root : roots_) {
        if (root->owner == owner)
            matches.push_back(root);
    }
    for (const auto& root : matches)
        root->Stop();
}

} // namespace engine
